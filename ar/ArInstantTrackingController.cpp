/*
 * Turns tracker events and gestures into the visibility, position, turn and size of
 * `Characterobj`. A tap sets `isSimpleTap` and sends the tracker to Initializing; OnStateChanged
 * sends it back to Tracking, and the Tracking event starts initCharacter, which places the
 * content. `isCharacter` separates the time before the avatar was requested from the time after.
 * Hiding is done by scale 0, while `currentlocalScale` remembers the size to return to. Delayed
 * steps are coroutines, so they test their references again after each wait.
 */
#include "ar/ArInstantTrackingController.h"

#include <algorithm>
#include <cmath>

#include "ar/ArCharacterLoad.h"
#include "ar/ScenarioPlayer.h"
#include "avatar/Character.h"
#include "frame/Singletons.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/Sensors.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"

using platform::Gesture;
using platform::Gestures;
using platform::Vector2;
using platform::Vector3;
using platform::ar::InstantTrackingState;

namespace {
platform::Transform* AvatarCentre() {
    Tavimo::Characters::Character* user = Tavimo::Characters::Character::user.get();
    return user ? user->characterCenter.get() : nullptr;
}
// Scenes with "Double" in their name use a different rule for what starts a drag.
bool InDoubleScene() {
    platform::Scene* scene = platform::SceneManager::GetActiveScene();
    return scene && scene->name().find("Double") != std::string::npos;
}
}  // namespace

bool ArInstantTrackingController::RaycastGround(Vector2 screen, Vector3& hit) {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return false;
    const platform::Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0});
    // Solves origin.y + t * d.y = 0 for t. From a height of 2, looking 45 degrees down, d.y is
    // about -0.707, t is about 2.83 and the hit lies 2 units ahead. `hit` is written on success
    // alone.
    const Vector3 d = ray.direction.normalized();
    if (std::fabs(d.y) < 1e-6f) return false;
    const float t = -ray.origin.y / d.y;
    // Written as a negated comparison so that NaN is rejected along with hits behind the camera.
    if (!(t >= 0) || !std::isfinite(t)) return false;
    hit = ray.origin + d * t;
    return true;
}

void ArInstantTrackingController::Start() {
    // Shadow distance and screen sleep of the start-up settings have no counterpart on this platform.
    Singleton::GetInstance()->mIsWikitube = true;
    // The controller's own scale at start is the unit for the pinch speed and for both scale
    // limits.
    initScale = transform()->localScale().x;

    Gestures::Enable();
    // The gesture events do not belong to this component, so each listener holds a handle to it
    // and does nothing once it is gone. The event and token pairs are kept for Unsubscribe.
    auto on = [this](platform::Event<const Gesture&>& event, void (ArInstantTrackingController::*handler)(const Gesture&)) {
        platform::Ref<ArInstantTrackingController> self(this);
        int token = event.Subscribe([self, handler](const Gesture& g) {
            if (ArInstantTrackingController* c = self.get()) (c->*handler)(g);
        });
        subscriptions_.push_back({&event, token});
    };
    on(Gestures::On_SimpleTap, &ArInstantTrackingController::OnSimpleTap);
    on(Gestures::On_Twist, &ArInstantTrackingController::OnTwist);
    on(Gestures::On_Pinch, &ArInstantTrackingController::OnPinch);
    on(Gestures::On_DragStart, &ArInstantTrackingController::OnDragStart);
    on(Gestures::On_Drag, &ArInstantTrackingController::OnDrag);
    on(Gestures::On_DragEnd, &ArInstantTrackingController::OnDragEnd);

    // A missing reference is logged and the start goes on; the handlers test `Tracker` and
    // `Characterobj` before using them.
    if (Tracker) Tracker->SetDeviceHeight(kDeviceHeight);
    else platform::Log::Error("ArInstantTrackingController: Tracker is missing!");
    if (!Characterobj) platform::Log::Error("ArInstantTrackingController: Characterobj is missing!");

    currentlocalScale = Vector3::one();
    ShowTapHint(true);
    if (Characterobj) Characterobj->transform().SetLocalScale(Vector3::zero());
    StartCoroutine(CheckPlatformAssistedTrackingSupport());
}

void ArInstantTrackingController::OnDestroy() { Unsubscribe(); }

// The list is emptied afterwards, so calling this again has no effect.
void ArInstantTrackingController::Unsubscribe() {
    for (auto& s : subscriptions_) s.event->Unsubscribe(s.token);
    subscriptions_.clear();
}

void ArInstantTrackingController::Update() {
    // The back key leaves through the scene's user interface, which knows how to go back to the host.
    if (platform::Input::GetKeyDown(platform::KeyCode::Escape))
        platform::Engine::DeliverHostMessage(kBackTarget, kBackMethod, "");
}

// Diagnostic step: neither branch changes the state of this controller, and the answer of the
// support query is not used.
platform::Task ArInstantTrackingController::CheckPlatformAssistedTrackingSupport() {
    co_await platform::WaitFrame();
    if (Tracker && Tracker->platformAssistedTracking) {
        platform::Log::Error(std::string("ar slam Tracker.SMARTEnabled") + "True");
        Tracker->IsPlatformAssistedTrackingSupported([](bool) {});
    } else {
        platform::Log::Error(std::string("ar slam Tracker.SMARTEnabled1111111111") + "False");
    }
}

void ArInstantTrackingController::ShowTapHint(bool show) {
    // Comparing with the present state avoids switching the object to the state it already has.
    if (RawImageTap && RawImageTap->activeSelf() != show) RawImageTap->SetActive(show);
}

void ArInstantTrackingController::OnStateChanged(InstantTrackingState newState) {
    _currentState = newState;
    // Any state other than Tracking is answered with a request for Tracking: at once when the
    // avatar has been requested, otherwise after 0.2 s. This is what completes the re-planting
    // begun by a tap.
    if (newState != InstantTrackingState::Tracking) {
        if (isCharacter) {
            if (Tracker) Tracker->SetState(InstantTrackingState::Tracking);
        } else {
            StartCoroutine(TrackingSupport());
        }
        return;
    }
    // Tracking leads to a placement while a tap is pending, and initState ends that after 0.5 s.
    // `isinitCharacter` keeps a repeated Tracking event from starting a second placement while the
    // first is waiting.
    if (isCharacter && isSimpleTap && !isinitCharacter) {
        ShowTapHint(false);
        isinitCharacter = true;
        StartCoroutine(initCharacter());
    }
}

platform::Task ArInstantTrackingController::TrackingSupport() {
    co_await platform::WaitSeconds(kTrackingDelay);
    if (Tracker) Tracker->SetState(InstantTrackingState::Tracking);
}

platform::Task ArInstantTrackingController::initCharacter() {
    co_await platform::WaitSeconds(kPlacementDelay);
    Vector3 hit;
    // The tap position is read after the wait, so a later tap inside the window decides the spot.
    // If the ray misses the ground or the scene is not recognized, the content is left as it is.
    if (RaycastGround(gestureposition, hit) && _isTracking && Characterobj) {
        platform::Transform& t = Characterobj->transform();
        // Each placement starts with no turn, dropping what earlier twists applied to the object,
        // but keeps the size chosen by pinching.
        t.SetLocalRotation(platform::Quaternion::identity());
        t.SetPosition(hit);
        Characterobj->SetActive(true);
        if (auto* user = Tavimo::Characters::Character::user.get()) user->transform()->SetLocalScale(Vector3::one());
        ShowTapHint(false);
        t.SetLocalScale(currentlocalScale);
    }
    // Both flags are cleared even when nothing was placed; otherwise the next tap would be taken
    // for a repeat and ignored.
    isSimpleTap = false;
    isinitCharacter = false;
}

// Ends the pending tap when no placement did so, for example when Tracking never came back;
// without it later taps would be ignored.
platform::Task ArInstantTrackingController::initState() {
    co_await platform::WaitSeconds(kTapPendingSeconds);
    isSimpleTap = false;
}

void ArInstantTrackingController::OnSceneRecognized() {
    _isTracking = true;
    if (isCharacter) {
        // During a pending tap the content stays hidden, since initCharacter will show it at the
        // new spot. Before the first tap there is no chosen spot, so nothing is shown either.
        if (isfristtap && !isSimpleTap && Characterobj) {
            Characterobj->SetActive(true);
            Characterobj->transform().SetLocalScale(currentlocalScale);
        }
        return;
    }
    ArCharacterLoad* anchor = ArCharacterLoad::instance();
    if (!anchor) {
        platform::Log::Error("ArInstantTrackingController: ArCharacterLoad is missing!");
        // Returning before `isCharacter` is set lets the next recognition try again.
        return;
    }
    anchor->createCharacter();
    platform::Ref<ArInstantTrackingController> self(this);
    anchor->add([self] {
        if (auto* c = self.get()) c->characterScuess();
    });
    // Set without waiting for the assembly, so that another recognition in the meantime does not
    // create a second avatar.
    isCharacter = true;
}

void ArInstantTrackingController::OnSceneLost() {
    _isTracking = false;
    // With a tap pending the content has already been scaled to 0 by OnSimpleTap.
    if (isCharacter && !isSimpleTap && Characterobj) Characterobj->transform().SetLocalScale(Vector3::zero());
}

void ArInstantTrackingController::characterScuess() {
    if (!Characterobj) return;
    // The parent is changed once the avatar is assembled. The object is made active but scaled to
    // 0, so it stays unseen until a placement or a recognition after the first tap gives it a
    // size.
    Characterobj->transform().SetParent(transform(), false);
    Characterobj->SetActive(true);
    Characterobj->transform().SetLocalScale(Vector3::zero());
}

void ArInstantTrackingController::PrintError(const std::string& text, const std::string& details) {
    // Empty details are left out together with the separating space.
    const std::string line = details.empty() ? text : text + " " + details;
    platform::Log::Error(line);
    errorConsole.push_back(line);
}

void ArInstantTrackingController::OnError(const platform::ar::ArError& error) {
    PrintError("Instant Tracker error!", error.message);
}

void ArInstantTrackingController::OnFailedStateChange(const platform::ar::FailedStateChange& failure) {
    PrintError("Failed to change state to " + platform::ar::ToString(failure.state), failure.error.message);
}

void ArInstantTrackingController::RelseCamera() {
    if (arCameraRig) arCameraRig->SetLivePreview(false);
}

void ArInstantTrackingController::OnSimpleTap(const Gesture& gesture) {
    if (blockInput) return;
    isDragging = false;
    isfristtap = true;
    // Stored before the test for a pending tap: a quick second tap moves the target without
    // restarting the tracker or the timer.
    gestureposition = gesture.position;
    if (isSimpleTap) return;
    // Must be set before the tracker is restarted, because OnStateChanged tests it when Tracking
    // returns.
    isSimpleTap = true;
    StartCoroutine(initState());
    if (Tracker) Tracker->SetState(InstantTrackingState::Initializing);
    if (Characterobj) Characterobj->transform().SetLocalScale(Vector3::zero());
    platform::Log::Info("gyro x:" + std::to_string(platform::Sensors::gravity().x));
    const float z = platform::Sensors::acceleration().z;
    // The hint is shown again unless the z acceleration lies strictly between -0.9 and 0: -0.5
    // leaves the hint as it is, while -1, 0 or NaN shows it. The placement goes on in either case.
    if (!(z > -0.9f && z < 0)) {
        ShowTapHint(true);
        if (Characterobj) Characterobj->transform().SetLocalScale(Vector3::zero());
    }
}

bool ArInstantTrackingController::OverAvatarCentre(const Gesture& gesture) const {
    platform::Transform* centre = AvatarCentre();
    // Without an avatar, or when the gesture picked no object, the answer is false, so twists and
    // pinches then do nothing.
    return centre && gesture.pickedObject && gesture.pickedObject.get() == centre->gameObject();
}

void ArInstantTrackingController::OnDragStart(const Gesture& gesture) {
    if (blockInput) return;
    if (InDoubleScene()) {
        // In a double scene a drag may start anywhere except on the object named "Hit Plane",
        // including where nothing was picked; elsewhere it must start on the avatar's centre.
        isDragging = !gesture.pickedObject || gesture.pickedObject->name() != "Hit Plane";
    } else {
        isDragging = OverAvatarCentre(gesture);
    }
    if (!isDragging) return;
    _startTouchPosition = gesture.position;
    platform::Camera* cam = platform::Camera::main();
    if (cam && Characterobj) {
        // The content's screen position at the start of the drag is kept so that OnDrag can move
        // it relative to the finger.
        const Vector3 s = cam->WorldToScreenPoint(Characterobj->transform().position());
        _touchOffset = {s.x, s.y};
    }
}

void ArInstantTrackingController::OnDrag(const Gesture& gesture) {
    // A second finger suspends the drag, leaving the gesture to twist and pinch, but does not end
    // it.
    if (blockInput || !isDragging || gesture.touchCount > 1 || !Characterobj) return;
    // Adds the finger's travel to the content's starting point, so the content does not jump under
    // the finger. With the content at (120, 260), a finger going from (100, 200) to (130, 200)
    // aims at (150, 260).
    const Vector2 s = gesture.position - _startTouchPosition + _touchOffset;
    Vector3 h;
    if (!RaycastGround(s, h)) return;
    h = {std::clamp(h.x, -kDragLimit, kDragLimit), std::clamp(h.y, -kDragLimit, kDragLimit),
         std::clamp(h.z, -kDragLimit, kDragLimit)};
    platform::Transform& t = Characterobj->transform();
    // Each drag event covers a quarter of the remaining way, which smooths the motion: towards a
    // target 4 units off, the content moves 1, then 0.75. It stops where it is when the events
    // stop.
    t.SetPosition(Vector3::Lerp(t.position(), h, 0.25f));
}

void ArInstantTrackingController::OnDragEnd(const Gesture&) {
    if (blockInput) return;
    isDragging = false;
}

void ArInstantTrackingController::OnTwist(const Gesture& gesture) {
    if (blockInput || !OverAvatarCentre(gesture) || !Characterobj) return;
    // A twist of 10 degrees at the default speed turns the content by -25 degrees about Y;
    // `rotationOffsetY_` sums these turns.
    const float x = gesture.twistAngle * rotateSpeed;
    rotationOffsetY_ -= x;
    Characterobj->transform().Rotate({0, -x, 0});
}

void ArInstantTrackingController::OnPinch(const Gesture& gesture) {
    if (blockInput || !OverAvatarCentre(gesture) || !Characterobj) return;
    platform::Transform& t = Characterobj->transform();
    // With `initScale` 1 and the default speed, a pinch of 30 pixels adds about 0.1 to each axis.
    Vector3 s = t.localScale() + Vector3::one() * (gesture.deltaPinch * initScale * scaleSpeed);
    const float low = initScale * minScale, high = initScale * maxScale;
    // The x axis alone is tested, and a value past a limit makes all three axes equal to that
    // limit. With `initScale` 2 and the default factors the limits are 1.8 and 6.
    if (s.x < low) s = Vector3::one() * low;
    if (s.x > high) s = Vector3::one() * high;
    t.SetLocalScale(s);
    // Remembered so that the next placement or recognition restores this size after the content
    // was hidden.
    currentlocalScale = s;
}

void ArInstantTrackingController::Register() {
    using C = ArInstantTrackingController;
    // Scene data refers to these fields and methods by their strings, so renaming a string breaks
    // the data that uses it.
    platform::TypeRegistry::Register<C>("ArInstantTrackingController")
        .Field("Tracker", &C::Tracker)
        .Field("Characterobj", &C::Characterobj)
        .Field("RawImageTap", &C::RawImageTap)
        .Field("arCameraRig", &C::arCameraRig)
        .Field("minScale", &C::minScale)
        .Field("maxScale", &C::maxScale)
        .Field("rotateSpeed", &C::rotateSpeed)
        .Field("scaleSpeed", &C::scaleSpeed)
        .Field("blockInput", &C::blockInput)
        .Method("OnStateChanged", [](C& c, const std::string& name) {
            // Calls made by name carry the state as text: "Tracking" must match exactly, and any
            // other text counts as Initializing.
            if (name == "Tracking") c.OnStateChanged(InstantTrackingState::Tracking);
            else c.OnStateChanged(InstantTrackingState::Initializing);
        })
        .Method("OnSceneRecognized", &C::OnSceneRecognized)
        .Method("OnSceneLost", &C::OnSceneLost)
        .Method("OnError", [](C& c, const std::string& message) { c.OnError({0, message}); })
        .Method("OnFailedStateChange", [](C& c, const std::string& state) {
            platform::ar::FailedStateChange f;
            f.state = state == "Tracking" ? InstantTrackingState::Tracking : InstantTrackingState::Initializing;
            c.OnFailedStateChange(f);
        })
        .Method("OnScreenConversionComputed", &C::OnScreenConversionComputed)
        .Method("RelseCamera", &C::RelseCamera);
}

void ARaudioControl::OnMusicValueSet(const std::string& isOn) {
    platform::Log::Info("OnMusicValueSet " + isOn);
    auto* player = Tavimo::AR::ScenarioPlayer::instance();
    if (!player) {
        platform::Log::Error("ARaudioControl: ScenarioPlayer is missing!");
        return;
    }
    // The volume goes straight to the current scenario player and is not stored here, so a switch
    // made while there is no player is not applied later.
    player->SetVolume(isOn == "0" ? 0 : 1);
}

void ARaudioControl::Register() {
    platform::TypeRegistry::Register<ARaudioControl>("ARaudioControl").Method("OnMusicValueSet", &ARaudioControl::OnMusicValueSet);
}
