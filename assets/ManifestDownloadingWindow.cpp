/*
 * Start shows the children and subscribes to the download manager's manifest event, whose handler
 * hides them again; token_ carries that subscription from Start to OnDestroy.
 */
#include "assets/ManifestDownloadingWindow.h"

#include "assets/AssetLoader.h"
#include "assets/DownloadManager.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::UI {

void ManifestDownloadingWindow::Start() {
    auto* loader = Utils::AssetManagement::AssetLoader::instance();
    if (!loader || !loader->isPackingVersion) return;
    SetVisible(true);
    if (auto* manager = Resources::DownloadManager::instance()) {
        // The handler holds a Ref and tests it on each event, so an event that arrives once the
        // window is gone does nothing.
        platform::Ref<ManifestDownloadingWindow> self(this);
        token_ = manager->onManifestUpdated.Subscribe([self] {
            if (ManifestDownloadingWindow* me = self.get()) me->OnManifestUpdated();
        });
    }
}

void ManifestDownloadingWindow::OnDestroy() {
    // A token of 0 means Start never subscribed. The manager is looked up again because it may
    // have been destroyed before this window.
    if (!token_) return;
    if (auto* manager = Resources::DownloadManager::instance()) manager->onManifestUpdated.Unsubscribe(token_);
    token_ = 0;
}

void ManifestDownloadingWindow::SetVisible(bool visible) {
    platform::Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(visible);
}

void ManifestDownloadingWindow::Register() {
    platform::TypeRegistry::Register<ManifestDownloadingWindow>("Tavimo.UI.ManifestDownloadingWindow")
        .Method("OnManifestUpdated", &ManifestDownloadingWindow::OnManifestUpdated);
}

}  // namespace Tavimo::UI
