/*
 * Turns touches and stage contacts into scaling and animation of the avatar rig. While
 * AvatarController is enabled, its gesture subscriptions let a pinch resize the rig's reference
 * transform. Idle and jump share the flag m_Jumped: PlayJumpAnim raises it, which holds the idle
 * timer, and the end event hooked up in AvatarAnimController::Start lowers it. StageCheck keeps
 * one flag for each foot from the trigger events and asks for the jump when both feet are off the
 * plane.
 */
#include "ar/BodyAvatar.h"

#include "frame/Format.h"
#include "frame/Help.h"
#include "frame/QAnimation.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/render/Camera.h"

using platform::Gesture;
using platform::Gestures;
using platform::Vector3;

// ---- AvatarController

void AvatarController::Awake() {
    if (!avatarRoot) avatarRoot = gameObject();
}

// The handlers capture this, so their tokens are kept for OnDisable to remove them; otherwise the
// gesture events could call a component that is gone.
void AvatarController::OnEnable() {
    Gestures::Enable();
    touchToken_ = Gestures::On_TouchStart2Fingers.Subscribe([this](const Gesture& g) { OnTouchStart2Fingers(g); });
    pinchToken_ = Gestures::On_Pinch.Subscribe([this](const Gesture& g) { OnPinch(g); });
}

void AvatarController::OnDisable() {
    Gestures::On_TouchStart2Fingers.Unsubscribe(touchToken_);
    Gestures::On_Pinch.Unsubscribe(pinchToken_);
}

void AvatarController::Start() { m_StartPos = transform()->position(); }

void AvatarController::OnTouchStart2Fingers(const Gesture& gesture) {
    platform::GameObject* picked = gesture.pickedObject.get();
    // A touch that starts on nothing, or on another object, leaves the twist and pinch settings as
    // they were.
    if (!picked) return;
    Help::DebugLog(QFrame::Format("Touch two start => {0}", picked->name()));
    if (picked == avatarRoot.get()) {
        Gestures::SetTwistEnabled(false);
        Gestures::SetPinchEnabled(true);
    }
}

void AvatarController::OnPinch(const Gesture& gesture) {
    platform::GameObject* picked = gesture.pickedObject.get();
    if (!picked || picked != avatarRoot.get()) return;
    platform::Transform* reference = tfRenfrence.get();
    if (!reference) return;
    // The same step is added on all three axes: a deltaPinch of 50 at a speed of 0.003 adds 0.15,
    // so a scale of 0.5 becomes 0.65.
    Vector3 s = reference->localScale() + Vector3::one() * (gesture.deltaPinch * scaleSpeed);
    // Testing x alone is enough for a rig scaled evenly. A value beyond a limit is replaced on all
    // axes: 0.95 plus 0.15 gives 1.10, which is cut to 1.
    if (s.x > m_MaxScale) s = Vector3::one() * m_MaxScale;
    if (s.x < m_MinScale) s = Vector3::one() * m_MinScale;
    reference->SetLocalScale(s);
    if (onPinchEvent) {
        auto fn = onPinchEvent;  // the action may clear itself
        fn();
    }
}

void AvatarController::OnDragStart(const Gesture& gesture) {
    platform::GameObject* picked = gesture.pickedObject.get();
    if (!picked) {
        Help::DebugLog("dragstart pick is null");
        return;
    }
    if (picked == avatarRoot.get()) {
        Help::DebugLog(QFrame::Format("Touch drag start => {0}", picked->name()));
        m_FingerIndex = gesture.fingerIndex;
    }
}

void AvatarController::OnDrag(const Gesture& gesture) {
    platform::GameObject* root = avatarRoot.get();
    if (!root || gesture.touchCount != 1 || gesture.fingerIndex != m_FingerIndex || gesture.pickedObject.get() != root) return;
    platform::Camera* cam = platform::Camera::main();
    if (!cam) return;
    const float depth = cam->WorldToScreenPoint(root->transform().position()).z;
    const Vector3 world = cam->ScreenToWorldPoint({gesture.position.x, gesture.position.y, depth});
    root->transform().SetPosition({world.x, m_StartPos.y, world.z + gesture.deltaPosition.y / 100});
}

void AvatarController::Register() {
    platform::TypeRegistry::Register<AvatarController>("AvatarController")
        .Field("tfRenfrence", &AvatarController::tfRenfrence)
        .Field("avatarRoot", &AvatarController::avatarRoot)
        .Field("m_MinScale", &AvatarController::m_MinScale)
        .Field("m_MaxScale", &AvatarController::m_MaxScale)
        .Field("scaleSpeed", &AvatarController::scaleSpeed);
}

// ---- AvatarAnimController

void AvatarAnimController::Start() {
    if (!avatarAnim) avatarAnim = GetComponent<platform::Animation>();
    platform::Animation* anim = avatarAnim.get();
    platform::AnimationClip* jump = nullptr;
    if (anim)
        if (auto* state = anim->GetState("jump")) jump = state->clip().get();
    auto* events = gameObject()->AddComponent<QAnimation>();
    // The callback holds a Ref and tests it, so a clip that ends after this component is destroyed
    // calls nothing.
    events->SetAnimationEndCallback([self = platform::Ref<AvatarAnimController>(this)](const std::string& clip) {
        if (self) self->OnAnimationEnd(clip);
    });
    events->SetAnimEvent(jump);
}

// The idle timer stands still during a jump and keeps its value. With a delay of 3 s and a jump
// that starts at 1.2 s, the idle clip follows about 1.8 s after the jump ends.
void AvatarAnimController::Update() {
    if (m_Jumped) return;
    if (m_TimeCount > float(m_TimeDelay)) {
        m_TimeCount = 0;
        PlayIdleAnim();
    } else {
        m_TimeCount += platform::Time::deltaTime();
    }
}

void AvatarAnimController::PlayIdleAnim() {
    if (auto* anim = avatarAnim.get()) anim->Play("idle");
}

// The flag goes up before the clip starts, so Update cannot play the idle clip over the jump.
void AvatarAnimController::PlayJumpAnim() {
    m_Jumped = true;
    if (auto* anim = avatarAnim.get()) anim->Play("jump");
}

void AvatarAnimController::StopAnim() {
    if (auto* anim = avatarAnim.get()) anim->SetEnabled(false);
}

// Compares height only, measured from the position given to SetAvatarPos. From a height of 0 with
// a jump height of 0.15, a rise to 0.20 starts a jump and a rise to exactly 0.15 does not. While
// m_Jumped is set, the rest of the same rise starts no second jump.
void AvatarAnimController::NotifyAvatarChangePos(Vector3 nowPos) {
    if (!m_Jumped && nowPos.y - m_OriPos.y > m_JumpHeight) PlayJumpAnim();
}

// The clip's name is only logged, so whichever clip reports its end lowers the flag; Start asks
// for the event on the jump clip alone.
void AvatarAnimController::OnAnimationEnd(const std::string& clipName) {
    Help::DebugLog(QFrame::Format("动画播放结束 => {0}", clipName));
    m_Jumped = false;
}

void AvatarAnimController::Register() {
    platform::TypeRegistry::Register<AvatarAnimController>("AvatarAnimController")
        .Field("avatarAnim", &AvatarAnimController::avatarAnim)
        .Field("leftFootBone", &AvatarAnimController::leftFootBone)
        .Field("rightFootBone", &AvatarAnimController::rightFootBone)
        .Field("m_JumpHeight", &AvatarAnimController::m_JumpHeight)
        .Field("m_TimeDelay", &AvatarAnimController::m_TimeDelay)
        .Method("PlayIdleAnim", &AvatarAnimController::PlayIdleAnim)
        .Method("PlayJumpAnim", &AvatarAnimController::PlayJumpAnim)
        .Method("StopAnim", &AvatarAnimController::StopAnim);
}

// ---- StageCheck

void StageCheck::OnTriggerEnter(platform::Collider* other) {
    const std::string name = other->gameObject()->name();
    Help::DebugLog(QFrame::Format("OnTriggerEnter => {0}", name));
    // In these flags false stands for a foot on the plane and true for one that has left it. Both
    // begin as false, so a jump needs an exit from each foot first.
    if (name == LEFT_FOOT_COLLIDER) {
        Help::DebugLog("左脚落地");
        m_LeftFootLevel = false;
    } else if (name == RIGHT_FOOT_COLLIDER) {
        Help::DebugLog("右脚落地");
        m_RightFootLevel = false;
    }
    // Called for whatever entered the trigger; PlayEffect itself ignores names other than the two
    // feet.
    PlayEffect(name);
}

// Lowers the flag again for as long as a foot remains in the trigger, so a foot still in contact
// counts as landed even if an exit was reported for it.
void StageCheck::OnTriggerStay(platform::Collider* other) {
    const std::string& name = other->gameObject()->name();
    if (name == LEFT_FOOT_COLLIDER) m_LeftFootLevel = false;
    else if (name == RIGHT_FOOT_COLLIDER) m_RightFootLevel = false;
}

void StageCheck::OnTriggerExit(platform::Collider* other) {
    const std::string name = other->gameObject()->name();
    Help::DebugLog(QFrame::Format("OnTriggerExit => {0}", name));
    if (name == LEFT_FOOT_COLLIDER) m_LeftFootLevel = true;
    else if (name == RIGHT_FOOT_COLLIDER) m_RightFootLevel = true;
    StartCoroutine(DelayCheckJump());
}

// Reads the flags at the end of the frame, when that frame's other exits and landings have been
// noted. If the left foot leaves as the right one lands, no jump starts. If the left foot left
// some frames ago and has not landed since, the right foot's exit starts one.
platform::Task StageCheck::DelayCheckJump() {
    co_await platform::WaitEndOfFrame();
    if (m_LeftFootLevel && m_RightFootLevel)
        if (auto* anim = avatarAnimController.get()) anim->PlayJumpAnim();
}

void StageCheck::PlayEffect(const std::string& colliderName) {
    const bool left = colliderName == LEFT_FOOT_COLLIDER;
    if (!left && colliderName != RIGHT_FOOT_COLLIDER) return;
    AvatarAnimController* anim = avatarAnimController.get();
    platform::Transform* bone = anim ? (left ? anim->leftFootBone.get() : anim->rightFootBone.get()) : nullptr;
    if (!bone || !footEffectPrefab) return;
    // The offset lies in the bone's own space, with opposite signs for the two feet, and
    // TransformPoint turns it into a world position.
    const Vector3 at = bone->TransformPoint(left ? Vector3{0.11f, 0.07f, 0} : Vector3{-0.11f, -0.07f, 0});
    platform::GameObject* effect = platform::Instantiate(footEffectPrefab.get(), transform());
    // Set after the effect becomes a child of the stage, so it appears at the foot and not at a
    // point relative to the stage.
    effect->transform().SetPosition(at);
}

void StageCheck::Register() {
    platform::TypeRegistry::Register<StageCheck>("StageCheck")
        .Field("footEffectPrefab", &StageCheck::footEffectPrefab)
        .Field("avatarAnimController", &StageCheck::avatarAnimController)
        .Method("PlayEffect", &StageCheck::PlayEffect);
}
