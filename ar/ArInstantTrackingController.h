#pragma once
// Placement of the user's avatar in the instant-tracking scene ("Ar wikitube single"). The tracker plants a
// ground plane 2 m below the device; on the first recognition the avatar is made under the AR anchor
// (ArCharacterLoad) and, once assembled, its content root `Characterobj` hangs under this controller,
// hidden (scale 0). A tap re-plants the ground (Initializing, then Tracking) and, 0.2 s after Tracking,
// shows the content where the tap's ray meets the plane y = 0 while the scene is recognized. Drags of the
// avatar's centre move the content a quarter of the way towards the finger's point on the plane (each
// axis within [-15, 15]); twists turn it; pinches scale it within [minScale, maxScale] x initScale. A lost
// scene hides the content; a recognized one shows it again at the last scale (after a first tap).
//
// The tracker's events reach the handlers through persistent calls of the scene data (or code). The
// device's back key (Escape) is handed to the scene's user interface: the method "OnBack" of the object
// "UIRoot", found by name (none there: logged, nothing else). Tracker errors are logged as errors and kept
// in `errorConsole`, the on-screen console's lines.
//
// `blockInput` makes every gesture do nothing; nothing in the system sets it.
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/ar/ArCameraRig.h"
#include "platform/ar/InstantTracker.h"
#include "platform/gestures/Gestures.h"

class ArInstantTrackingController : public platform::Component {
public:
    static constexpr float kDeviceHeight = 2;
    static constexpr float kDragLimit = 15;
    static constexpr double kPlacementDelay = 0.2;
    static constexpr double kTrackingDelay = 0.2;
    static constexpr double kTapPendingSeconds = 0.5;
    static constexpr const char* kBackTarget = "UIRoot";
    static constexpr const char* kBackMethod = "OnBack";

    // Scene data.
    platform::Ref<platform::ar::InstantTracker> Tracker;
    bool isCharacter = false;
    platform::Ref<platform::GameObject> Characterobj;
    platform::Ref<platform::GameObject> RawImageTap;
    platform::Ref<platform::ar::ArCameraRig> arCameraRig;

    bool _isTracking = false;
    bool isfristtap = false;
    float initScale = 1;
    bool isDragging = false;
    bool blockInput = false;
    bool isSimpleTap = false;
    bool isinitCharacter = false;
    float minScale = 0.9f;
    float maxScale = 3;
    float rotateSpeed = 2.5f;          // degrees of turn per degree of twist
    float scaleSpeed = 0.0033333334f;  // scale per pixel of pinch, as a factor of initScale
    platform::Vector2 _startTouchPosition;
    platform::Vector2 _touchOffset;
    platform::Vector2 gestureposition;
    platform::Vector3 currentlocalScale{1, 1, 1};

    // Lines of the on-screen error console, oldest first.
    std::vector<std::string> errorConsole;

    platform::ar::InstantTrackingState CurrentState() const { return _currentState; }
    float rotationOffsetY() const { return rotationOffsetY_; }

    // Tracker events.
    void OnStateChanged(platform::ar::InstantTrackingState newState);
    void OnSceneRecognized();
    void OnSceneLost();
    void OnError(const platform::ar::ArError& error);
    void OnFailedStateChange(const platform::ar::FailedStateChange& failure);
    void OnScreenConversionComputed() {}

    // Turns the camera rig's live preview off.
    void RelseCamera();

    // Gesture handlers (the gesture kit's events call them).
    void OnSimpleTap(const platform::Gesture& gesture);
    void OnDragStart(const platform::Gesture& gesture);
    void OnDrag(const platform::Gesture& gesture);
    void OnDragEnd(const platform::Gesture& gesture);
    void OnTwist(const platform::Gesture& gesture);
    void OnPinch(const platform::Gesture& gesture);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Where a ray from the main camera through `screen` meets the plane y = 0 (false: no camera, or the ray
    // runs parallel to or away from the plane).
    static bool RaycastGround(platform::Vector2 screen, platform::Vector3& hit);

    static void Register();

private:
    void PrintError(const std::string& text, const std::string& details);
    void characterScuess();
    bool OverAvatarCentre(const platform::Gesture& gesture) const;
    void ShowTapHint(bool show);
    platform::Task TrackingSupport();
    platform::Task initCharacter();
    platform::Task initState();
    platform::Task CheckPlatformAssistedTrackingSupport();
    void Unsubscribe();

    platform::ar::InstantTrackingState _currentState = platform::ar::InstantTrackingState::Initializing;
    float rotationOffsetY_ = 0;
    struct Subscription {
        platform::Event<const platform::Gesture&>* event;
        int token;
    };
    std::vector<Subscription> subscriptions_;
};

// The host's music switch of the instant-tracking scene.
class ARaudioControl : public platform::Component {
public:
    // "0" mutes the scenario music; anything else turns it on.
    void OnMusicValueSet(const std::string& isOn);
    static void Register();
};
