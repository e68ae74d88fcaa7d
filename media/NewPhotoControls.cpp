/*
 * Moves, scales and turns two picture layers by touch: the background and the still. Pinch and
 * twist reach both controls as gesture events subscribed in Start, and either control changes its
 * layer only while its can-move flag is set. Dragging differs: the background polls the pointer in
 * Update, while the still follows touch start, down and up events. Both drags convert pointer
 * positions to world points at a stored depth and hand the difference to the NewPhotoPlace
 * helpers. Awake records a starting placement, which ResetOrigin can later restore.
 */
#include "media/NewPhotoControls.h"

#include <algorithm>

#include "frame/ClickIsOverUI.h"
#include "frame/Log.h"
#include "platform/Input.h"
#include "platform/TypeRegistry.h"
#include "platform/ui/RectTransform.h"

using platform::Gesture;
using platform::Gestures;
using platform::Vector2;
using platform::Vector3;

namespace NewPhotoPlace {

// UI objects answer in anchored units with z 0, other objects in world units. The value is
// therefore only meaningful when handed back to SetPosition for the same kind of object.
Vector3 Position(platform::GameObject* image) {
    if (!image) return {};
    if (auto* rt = image->GetComponent<platform::ui::RectTransform>()) return {rt->anchoredPosition.x, rt->anchoredPosition.y, 0};
    return image->transform().position();
}

// Picks the coordinate space by the same test as Position, so a saved value round-trips; change
// the two together.
void SetPosition(platform::GameObject* image, Vector3 position) {
    if (!image) return;
    if (auto* rt = image->GetComponent<platform::ui::RectTransform>()) rt->anchoredPosition = {position.x, position.y};
    else image->transform().SetPosition(position);
}

// Without a camera the screen point passes through unchanged, and MoveByWorld likewise skips its
// projection, so for a UI object the difference between two points stays in screen units.
Vector3 WorldPoint(platform::Camera* camera, Vector2 screen, float depth) {
    return camera ? camera->ScreenToWorldPoint({screen.x, screen.y, depth}) : Vector3{screen.x, screen.y, depth};
}

// Takes two points instead of a ready difference because a UI object needs each one projected back
// to the screen first. Objects without a RectTransform are simply shifted by the world difference.
void MoveByWorld(platform::GameObject* image, platform::Camera* camera, Vector3 fromWorld, Vector3 toWorld) {
    if (!image) return;
    auto* rt = image->GetComponent<platform::ui::RectTransform>();
    if (!rt) {
        image->transform().SetPosition(image->transform().position() + (toWorld - fromWorld));
        return;
    }
    // What the difference is on screen, in the parent rect's units.
    const Vector3 a = camera ? camera->WorldToScreenPoint(fromWorld) : fromWorld;
    const Vector3 b = camera ? camera->WorldToScreenPoint(toWorld) : toWorld;
    Vector2 scale{1, 1};
    if (auto* parent = rt->parentRectTransform()) scale = parent->LocalToScreen().scale;
    // Screen distance is divided by the parent's on-screen scale so the layer keeps pace with the
    // finger: with scale 2, a 30 pixel move adds 15 anchored units. A zero scale adds nothing on
    // that axis, which avoids dividing by zero.
    rt->anchoredPosition.x += scale.x != 0 ? (b.x - a.x) / scale.x : 0;
    rt->anchoredPosition.y += scale.y != 0 ? (b.y - a.y) / scale.y : 0;
}

}  // namespace NewPhotoPlace

namespace {

const char* TrueFalse(bool b) { return b ? "True" : "False"; }

// One pointer for the background's poll: the first touch, else the mouse's left button.
struct Pointer {
    bool down = false;
    Vector2 position;
    int fingers = 0;
    int fingerId = 0;
};
// Ended and cancelled touches are skipped, so a finger counts as up in the very frame it lifts.
// All remaining touches are counted, but only the first supplies the position.
Pointer ReadPointer() {
    using platform::Input;
    Pointer p;
    const int n = Input::touchCount();
    for (int i = 0; i < n; ++i) {
        const platform::Touch t = Input::GetTouch(i);
        if (t.phase == platform::TouchPhase::Ended || t.phase == platform::TouchPhase::Canceled) continue;
        if (p.fingers++ == 0) {
            p.down = true;
            p.position = t.position;
            p.fingerId = t.fingerId;
        }
    }
    // Tests the raw touch count, not the filtered one, so the mouse is ignored even in a frame
    // whose only touch has just ended.
    if (n == 0 && Input::GetMouseButton(0)) {
        p.down = true;
        p.position = Input::mousePosition();
        p.fingers = 1;
    }
    return p;
}

// The pinch step shared by both controls: returns the new uniform scale.
float PinchedScale(platform::Transform* t, float deltaPinch, float initScale, float scaleSpeed, float minScale) {
    // Reads x alone, and callers write the result to all three axes, so a non-uniform scale
    // becomes uniform at the first pinch. With scale 1, initScale 1 and scaleSpeed 0.01, a
    // deltaPinch of 50 gives 1.5; a deltaPinch of -200 would give -1 and is raised to minScale.
    const float s = t->localScale().x + deltaPinch * initScale * scaleSpeed;
    return std::max(s, minScale);
}

}  // namespace

// ---- background

platform::GameObject* NewPhotoBgControl::Target() { return bg ? bg.get() : gameObject(); }

// The fallback to the own object comes first, so the recorded origin belongs to the object that
// will be moved.
void NewPhotoBgControl::Awake() {
    if (!bg) bg = gameObject();
    SetOrigin();
}

void NewPhotoBgControl::Start() {
    Gestures::Enable();
    // The callback holds a Ref and tests it on every call instead of relying on a raw this
    // pointer.
    pinchToken_ = Gestures::On_Pinch.Subscribe([self = platform::Ref<NewPhotoBgControl>(this)](const Gesture& g) {
        if (self) self->On_Pinch(g);
    });
    twistToken_ = Gestures::On_Twist.Subscribe([self = platform::Ref<NewPhotoBgControl>(this)](const Gesture& g) {
        if (self) self->On_Twist(g);
    });
}

// A negative token means there is no subscription, and resetting both makes a repeated call
// harmless.
void NewPhotoBgControl::OnDestroy() {
    if (pinchToken_ >= 0) Gestures::On_Pinch.Unsubscribe(pinchToken_);
    if (twistToken_ >= 0) Gestures::On_Twist.Unsubscribe(twistToken_);
    pinchToken_ = twistToken_ = -1;
}

void NewPhotoBgControl::On_Pinch(const Gesture& gesture) {
    QFrame::Log::Error(std::string("On_Pinch canmove") + TrueFalse(bgCanMove));
    if (!bgCanMove) return;
    platform::Transform* t = &Target()->transform();
    const float s = PinchedScale(t, gesture.deltaPinch, initScale, scaleSpeed, minScale);
    t->SetLocalScale({s, s, s});
}

void NewPhotoBgControl::On_Twist(const Gesture& gesture) {
    if (!bgCanMove) return;
    const float a = gesture.twistAngle * rotateSpeed;
    _rotationOffsetY += a;
    Target()->transform().Rotate({0, 0, a});
    // Ends the running drag. Update starts one only on a fresh press, so a finger left on the
    // screen after a twist does not move the background until it is lifted and pressed again.
    isDragging = false;
}

void NewPhotoBgControl::Update() {
    const Pointer p = ReadPointer();
    // The pointer state is stored before the early return, so it stays current while moving is
    // disabled. A finger already held when moving is enabled is then not mistaken for a new press.
    const bool wasDown = pointerWasDown_;
    pointerWasDown_ = p.down;
    if (!bgCanMove || p.fingers > 1) return;
    if (p.down && !wasDown) {
        QFrame::Log::Error(std::string("bgCanMove canmove") + TrueFalse(bgCanMove));
        // Depth is measured once per press, before the first world point is computed, so the whole
        // drag is converted at one depth.
        SetCharacterScreenPosZ();
        const bool overUi = p.fingers == 1 && QFrame::ClickIsOverUI::Instance()->IsPointerOverUIObject(p.position);
        // A press that begins over UI is refused for its whole duration: sliding off the UI later
        // is no new press, so no drag starts.
        if (overUi) {
            isDragging = false;
            return;
        }
        isDragging = true;
        _originPos = NewPhotoPlace::WorldPoint(mCamera.get(), p.position, _characterScreenPosZ);
    } else if (p.down && isDragging) {
        const Vector3 now = NewPhotoPlace::WorldPoint(mCamera.get(), p.position, _characterScreenPosZ);
        NewPhotoPlace::MoveByWorld(Target(), mCamera.get(), _originPos, now);
        // Moves the reference forward so each frame applies only its own step. For a pointer at
        // 100, 110 and 130 the steps are 10 and 20; with the reference left at 100 the second
        // would be 30 and the layer would run ahead.
        _originPos = now;
    } else if (!p.down && wasDown) {
        isDragging = false;
    }
}

// Overwrites the placement that ResetOrigin returns to, so calling it again makes the current
// placement the new baseline.
void NewPhotoBgControl::SetOrigin() {
    platform::GameObject* t = Target();
    if (!t) return;
    _originPosition = NewPhotoPlace::Position(t);
    _originAngle = t->transform().localRotation();
    _originScale = t->transform().localScale();
}

void NewPhotoBgControl::ResetOrigin() {
    platform::GameObject* t = Target();
    if (!t) return;
    NewPhotoPlace::SetPosition(t, _originPosition);
    t->transform().SetLocalRotation(_originAngle);
    t->transform().SetLocalScale(_originScale);
}

// Keeps the previous depth when there is no camera.
void NewPhotoBgControl::SetCharacterScreenPosZ() {
    if (mCamera) _characterScreenPosZ = mCamera->WorldToScreenPoint(Target()->transform().position()).z;
}

// Applies a fixed local pose, not the one saved by SetOrigin, and leaves the scale alone. The
// depth is measured again afterwards because the object has moved.
void NewPhotoBgControl::OnResetCharacter() {
    Target()->transform().SetLocalEulerAngles({0, _oriRotateValue, 0});
    Target()->transform().SetLocalPosition({0, 0.36f, _oriDepthValue});
    SetCharacterScreenPosZ();
}

void NewPhotoBgControl::Register() {
    platform::TypeRegistry::Register<NewPhotoBgControl>("NewPhotoBgControl")
        .Field("bg", &NewPhotoBgControl::bg)
        .Field("bgCanMove", &NewPhotoBgControl::bgCanMove)
        .Field("mCamera", &NewPhotoBgControl::mCamera)
        .Field("initScale", &NewPhotoBgControl::initScale)
        .Field("minScale", &NewPhotoBgControl::minScale)
        .Field("scaleSpeed", &NewPhotoBgControl::scaleSpeed)
        .Field("rotateSpeed", &NewPhotoBgControl::rotateSpeed);
}

// ---- the still

platform::GameObject* NewPhotoCharacterControl::Target() { return characterRoot ? characterRoot.get() : gameObject(); }

void NewPhotoCharacterControl::Awake() {
    if (!characterRoot) characterRoot = gameObject();
    // Read after the fallback above, so it is the scale of the object actually controlled;
    // On_Pinch keeps it up to date.
    _currentlocalScale = Target()->transform().localScale();
    SetOrigin();
}

void NewPhotoCharacterControl::Start() {
    Gestures::Enable();
    platform::Ref<NewPhotoCharacterControl> self(this);
    // Wraps a member function in a callback that checks the Ref first, so all five subscriptions
    // share one guard.
    auto bind = [self](void (NewPhotoCharacterControl::*fn)(const Gesture&)) {
        return [self, fn](const Gesture& g) {
            if (self) (self.get()->*fn)(g);
        };
    };
    // The order matters: OnDestroy matches tokens to events by index.
    tokens_ = {Gestures::On_Pinch.Subscribe(bind(&NewPhotoCharacterControl::On_Pinch)),
               Gestures::On_Twist.Subscribe(bind(&NewPhotoCharacterControl::On_Twist)),
               Gestures::On_TouchStart.Subscribe(bind(&NewPhotoCharacterControl::On_TouchStart)),
               Gestures::On_TouchDown.Subscribe(bind(&NewPhotoCharacterControl::On_TouchDown)),
               Gestures::On_TouchUp.Subscribe(bind(&NewPhotoCharacterControl::On_TouchUp))};
}

void NewPhotoCharacterControl::OnDestroy() {
    // The list is empty until Start has run, and then nothing is unsubscribed. Adding a gesture
    // means changing the list in Start, this count and the indices together, since a mismatched
    // count skips every unsubscribe.
    if (tokens_.size() == 5) {
        Gestures::On_Pinch.Unsubscribe(tokens_[0]);
        Gestures::On_Twist.Unsubscribe(tokens_[1]);
        Gestures::On_TouchStart.Unsubscribe(tokens_[2]);
        Gestures::On_TouchDown.Unsubscribe(tokens_[3]);
        Gestures::On_TouchUp.Unsubscribe(tokens_[4]);
    }
    tokens_.clear();
}

void NewPhotoCharacterControl::On_Pinch(const Gesture& gesture) {
    QFrame::Log::Info("On_Pinch {0}", gesture.fingerIndex);
    if (!characterCanMove) return;
    platform::Transform* t = &Target()->transform();
    const float s = PinchedScale(t, gesture.deltaPinch, initScale, scaleSpeed, minScale);
    t->SetLocalScale({s, s, s});
    _currentlocalScale = {s, s, s};
}

void NewPhotoCharacterControl::On_Twist(const Gesture& gesture) {
    if (!characterCanMove) return;
    const float a = gesture.twistAngle * rotateSpeed;
    _rotationOffsetY += a;
    Target()->transform().Rotate({0, 0, a});
}

// Only a single touch can begin a drag, and its finger index is remembered. The depth used is
// whatever SetCharacterScreenPosZ last stored; it is not measured here.
void NewPhotoCharacterControl::On_TouchStart(const Gesture& gesture) {
    QFrame::Log::Info("TouchStart {0} {1}", gesture.fingerIndex, gesture.touchCount);
    if (!characterCanMove || gesture.touchCount > 1) return;
    fingerId = gesture.fingerIndex;
    _originPos = NewPhotoPlace::WorldPoint(mCamera.get(), gesture.position, _characterScreenPosZ);
    drag = true;
}

void NewPhotoCharacterControl::On_TouchDown(const Gesture& gesture) {
    // Requires the finger that began the drag, so another finger's position is never compared with
    // this one's reference point.
    if (!characterCanMove || gesture.touchCount > 1 || gesture.fingerIndex != fingerId || !drag) return;
    const Vector3 now = NewPhotoPlace::WorldPoint(mCamera.get(), gesture.position, _characterScreenPosZ);
    NewPhotoPlace::MoveByWorld(Target(), mCamera.get(), _originPos, now);
    _originPos = now;
}

// Any finger lifting ends the drag, but the stored index is cleared only for its owner. If finger
// 0 drags and finger 1 lifts, fingerId stays 0, yet finger 0 moves nothing more until a new touch
// start sets the drag flag.
void NewPhotoCharacterControl::On_TouchUp(const Gesture& gesture) {
    if (!characterCanMove || !drag) return;
    QFrame::Log::Info("End drag");
    if (gesture.fingerIndex == fingerId) fingerId = -1;
    drag = false;
}

void NewPhotoCharacterControl::SetOrigin() {
    platform::GameObject* t = Target();
    if (!t) return;
    _originPosition = NewPhotoPlace::Position(t);
    _originAngle = t->transform().localRotation();
    _originScale = t->transform().localScale();
}

// Restores position, rotation and scale together, undoing drags, twists and pinches made since the
// last SetOrigin.
void NewPhotoCharacterControl::ResetOrigin() {
    platform::GameObject* t = Target();
    if (!t) return;
    NewPhotoPlace::SetPosition(t, _originPosition);
    t->transform().SetLocalRotation(_originAngle);
    t->transform().SetLocalScale(_originScale);
}

// Call this after the still or its camera has moved in depth, since both touch handlers convert
// with the stored value.
void NewPhotoCharacterControl::SetCharacterScreenPosZ() {
    if (mCamera) _characterScreenPosZ = mCamera->WorldToScreenPoint(Target()->transform().position()).z;
}

void NewPhotoCharacterControl::Register() {
    platform::TypeRegistry::Register<NewPhotoCharacterControl>("NewPhotoCharacterControl")
        .Field("characterRoot", &NewPhotoCharacterControl::characterRoot)
        .Field("characterCanMove", &NewPhotoCharacterControl::characterCanMove)
        .Field("mCamera", &NewPhotoCharacterControl::mCamera)
        .Field("initScale", &NewPhotoCharacterControl::initScale)
        .Field("minScale", &NewPhotoCharacterControl::minScale)
        .Field("scaleSpeed", &NewPhotoCharacterControl::scaleSpeed)
        .Field("rotateSpeed", &NewPhotoCharacterControl::rotateSpeed);
}
