#include "ar/ARAdapter.h"

#include "frame/Home.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"

void ARAdapter::Start() {
    Home* home = Home::instance();
    if (!home) return;
    // The focus event lives on the permanent Home and outlives this scene: the handle keeps a late call
    // from reaching a destroyed adapter, and OnDestroy takes the listener off.
    platform::Ref<ARAdapter> self(this);
    focusSource_ = home;
    focusToken_ = home->onFocus.Subscribe([self](bool focus) {
        if (ARAdapter* a = self.get()) a->OnFocusChanged(focus);
    });
}

void ARAdapter::OnDestroy() {
    if (Home* home = focusSource_.get()) home->onFocus.Unsubscribe(focusToken_);
    focusSource_.reset();
    focusToken_ = 0;
}

void ARAdapter::OnFocusChanged(bool focus) {
    platform::Log::Info(std::string("ARAdapter::OnFocusChanged invoked, focus : ") + (focus ? "True" : "False") +
                        ", stopRestart : " + (stopRestart ? "True" : "False"));
    if (!focus) return;
    if (stopRestart) {
        stopRestart = false;
        return;
    }
    if (Home* home = Home::instance()) {
        const std::string scene = home->currentScene;
        home->LoadScene(scene);
    }
}

void ARAdapter::Register() {
    platform::TypeRegistry::Register<ARAdapter>("ARAdapter")
        .Field("permanent", &ARAdapter::permanent)
        .Field("stopRestart", &ARAdapter::stopRestart);
}
