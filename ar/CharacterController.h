#pragma once
// The avatar root of the AR scenes. In the one-avatar scenes it creates and assembles the user's avatar
// under itself and hides its children and the avatar (scale 0) while the adapter reports no tracking. It
// turns gestures into adapter calls (tap, drag of the avatar's centre), turns (twist) and scale (pinch,
// kept within [minScale, maxScale] x initScale). The two-avatar scenes ("Double" in the scene name) only
// use it as a root: no avatar is made and no hiding runs; their drags are accepted anywhere but over
// "Hit Plane".
//
// `blockInput` (set while the scenario grid is open) makes every gesture do nothing; a non-empty
// `inputBlockers` list makes taps do nothing.
#include <vector>

#include "frame/Singletons.h"
#include "platform/Event.h"
#include "platform/Object.h"
#include "platform/gestures/Gestures.h"

namespace Tavimo::AR {

class CharacterController : public Utils::MonoSingleton<CharacterController> {
public:
    float minScale = 0.3f;
    float maxScale = 5;
    float rotateSpeed = 2.5f;            // degrees of turn per degree of twist
    float scaleSpeed = 0.0028571428f;    // scale per pixel of pinch, as a factor of initScale
    float initScale = 1;                 // local x scale at start
    bool isDragging = false;
    bool blockInput = false;
    std::vector<platform::Ref<platform::Component>> inputBlockers;

    float rotationOffsetY() const { return rotationOffsetY_; }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The gesture handlers (the gesture kit's events call them).
    void OnSimpleTap(const platform::Gesture& gesture);
    void OnDragStart(const platform::Gesture& gesture);
    void OnDrag(const platform::Gesture& gesture);
    void OnDragEnd(const platform::Gesture& gesture);
    void OnTwist(const platform::Gesture& gesture);
    void OnPinch(const platform::Gesture& gesture);

    static void Register();

private:
    static bool InDoubleScene();
    // The drag test shared by drag start and drag steps.
    bool DragAccepted(const platform::Gesture& gesture) const;
    void Unsubscribe();

    float rotationOffsetY_ = 0;
    struct Subscription {
        platform::Event<const platform::Gesture&>* event;
        int token;
    };
    std::vector<Subscription> subscriptions_;
};

}  // namespace Tavimo::AR
