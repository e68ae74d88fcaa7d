#pragma once
// ARAdapter: the seam between the AR scene logic and the tracking back end. One per AR scene (single
// instance); the avatar controller asks it every frame whether tracking holds and hands it taps and drags.
// A back end derives from it and implements the five abstract operations.
//
// On start it listens to Home's focus event: regaining focus reloads the current scene, unless
// `stopRestart` is set, which is then cleared instead. The listener ends with the adapter.
#include "frame/Singletons.h"
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"

class Home;

class ARAdapter : public Utils::MonoSingleton<ARAdapter> {
public:
    // When set, the next regain of focus does not reload the scene (and clears the flag).
    bool stopRestart = false;

    virtual bool IsTracking() = 0;
    virtual void OnClick(platform::Vector2 position) = 0;
    virtual void OnDragStart() = 0;
    virtual void OnDrag(platform::Vector2 deltaPosition) = 0;
    virtual void OnDragEnd() = 0;

    void OnDestroy() override;

    // Registers the abstract type (its `stopRestart` and `permanent` fields), for derived adapters.
    static void Register();

protected:
    void Start() override;
    void Update() override {}
    virtual void OnFocusChanged(bool focus);

private:
    platform::Ref<Home> focusSource_;
    int focusToken_ = 0;
};
