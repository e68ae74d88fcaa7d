#pragma once
// The components of the body-tracking avatar rig and its stage:
// - AvatarController: a two-finger pinch on the rig scales its "Reference" child within [0.3, 1] and
//   reports each pinch; a two-finger touch on the rig turns the gesture kit's twist off and pinch on.
// - AvatarAnimController: plays the rig's "idle" clip about every 3 s while no jump plays, and "jump" when
//   asked; the jump clip's end event (through QAnimation) ends the jump.
// - StageCheck: on the stage plane (a trigger box), watches the feet ("LeftFootCollider",
//   "RightFootCollider"): a foot that lands spawns a foot effect by its foot bone; both feet off the plane
//   after the same frame's exits make the avatar jump.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/Animation.h"
#include "platform/gestures/Gestures.h"
#include "platform/physics/Triggers.h"

class AvatarController : public platform::Component {
public:
    std::function<void()> onPinchEvent;
    platform::Ref<platform::Transform> tfRenfrence;
    platform::Ref<platform::GameObject> avatarRoot;  // empty: this object
    float m_MinScale = 0.3f;
    float m_MaxScale = 1;
    int m_FingerIndex = 0;
    float scaleSpeed = 0.003f;
    platform::Vector3 m_StartPos;

    void OnTouchStart2Fingers(const platform::Gesture& gesture);
    void OnPinch(const platform::Gesture& gesture);
    // One-finger drag of the avatar over the ground; nothing subscribes these.
    void OnDragStart(const platform::Gesture& gesture);
    void OnDrag(const platform::Gesture& gesture);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    static void Register();

private:
    int touchToken_ = 0, pinchToken_ = 0;
};

class AvatarAnimController : public platform::Component {
public:
    platform::Ref<platform::Animation> avatarAnim;  // empty: the one on this object
    platform::Ref<platform::Transform> leftFootBone, rightFootBone;
    float m_JumpHeight = 0.15f;
    bool m_Jumped = false;
    platform::Vector3 m_OriPos;
    int m_TimeDelay = 3;
    float m_TimeCount = 0;

    void PlayIdleAnim();
    void PlayJumpAnim();
    void StopAnim();
    void SetAvatarPos(platform::Vector3 pos) { m_OriPos = pos; }
    void NotifyAvatarChangePos(platform::Vector3 nowPos);
    void OnAnimationEnd(const std::string& clipName);

    void Start() override;
    void Update() override;

    static void Register();
};

class StageCheck : public platform::Component, public platform::TriggerReceiver {
public:
    static constexpr const char* LEFT_FOOT_COLLIDER = "LeftFootCollider";
    static constexpr const char* RIGHT_FOOT_COLLIDER = "RightFootCollider";

    std::shared_ptr<platform::GameObject> footEffectPrefab;
    platform::Ref<AvatarAnimController> avatarAnimController;
    bool m_LeftFootLevel = false;
    bool m_RightFootLevel = false;

    void OnTriggerEnter(platform::Collider* other) override;
    void OnTriggerStay(platform::Collider* other) override;
    void OnTriggerExit(platform::Collider* other) override;
    // A foot effect under the plane by that foot's bone; nothing for other names.
    void PlayEffect(const std::string& colliderName);
    platform::Task DelayCheckJump();

    static void Register();
};
