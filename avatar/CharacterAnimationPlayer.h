#pragma once
// Plays a scenario's clips on one avatar: the body clip on the avatar's own player, the eye clip (the variant
// for the current eye shape) on the eye-shape model's player, and the scenario's own clip alongside.
//
// Live play runs the clips in real time. Frame-stepped play is for captures: the clips are frozen (speed 0)
// and placed at exact times, one step per engine frame, with a callback before each captured frame, so a
// recorder grabs one image per step whatever the real frame rate. A callback sees the pose of the time set
// in the previous frame (a time set in a task shows from that frame's animation update on).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/Task.h"
#include "platform/assets/Animation.h"
#include "platform/assets/AnimationClip.h"

namespace Tavimo::Resources {

class Scenario;

// true: the pose of the next kept step is about to be captured; false: once, when the stepping ends (also
// when it cannot start).
using OnUpdateFrame = std::function<void(bool hasNextFrame)>;

// Clip placement and the stepping tasks. `clip` and `onUpdateFrame` may be empty.
class AnimationExtensions {
public:
    static constexpr float kStep15 = 1.0f / 15.0f;

    static void Play(platform::Animation* anim, const std::shared_ptr<platform::AnimationClip>& clip, float startTime);
    static void SetAnimClip(platform::Animation* anim, const std::shared_ptr<platform::AnimationClip>& clip, float startTime);

    // 15 steps a second of clip, every third skipped: ten poses a second.
    static platform::Task PlayFrameByFrame15To10(platform::Ref<platform::Animation> anim,
                                                 std::shared_ptr<platform::AnimationClip> clip, OnUpdateFrame onUpdateFrame);
    // One step: true at time 0, false at 1/15 s.
    static platform::Task PlayFrame15To10(platform::Ref<platform::Animation> anim,
                                          std::shared_ptr<platform::AnimationClip> clip, OnUpdateFrame onUpdateFrame);
    // The freshly played clip's first pose, reported once with false.
    static platform::Task PlayOneFrame15To10(platform::Ref<platform::Animation> anim,
                                             std::shared_ptr<platform::AnimationClip> clip, OnUpdateFrame onUpdateFrame);
    // frameRate steps a second; three passes when b3Times.
    static platform::Task PlayFrameByFrame15FPS(platform::Ref<platform::Animation> anim,
                                                std::shared_ptr<platform::AnimationClip> clip, bool b3Times,
                                                OnUpdateFrame onUpdateFrame, int frameRate);
    static platform::Task PlayFrameByFrame(platform::Ref<platform::Animation> anim,
                                           std::shared_ptr<platform::AnimationClip> clip, OnUpdateFrame onUpdateFrame,
                                           int frameRate);

private:
    // First run shared by the 15-to-10 tasks: clip in place, frozen and playing. Null when there is no state.
    static platform::AnimationState* Freeze(platform::Animation* anim, const std::shared_ptr<platform::AnimationClip>& clip,
                                            bool removeCurrent);
};

}  // namespace Tavimo::Resources

namespace Tavimo::Characters {

class EyeShapeUpdater;

class CharacterAnimationPlayer : public platform::Component {
public:
    platform::Ref<platform::Animation> mBodyAnimation;
    platform::Ref<platform::Animation> headAnimation;
    platform::Ref<platform::GameObject> femaleDefaultAniObj;
    platform::Ref<platform::GameObject> maleDefaultAniObj;

    void Start() override;

    platform::AnimationState* GetPlayingState();
    void Play(Resources::Scenario* scenario);
    void Play(platform::GameObject* scenarioPrefab);
    void PlayDefaultAnimation();
    void SetAnimationData(const std::shared_ptr<platform::AnimationClip>& bodyClip,
                          const std::vector<std::shared_ptr<platform::AnimationClip>>* eyeClips);
    void SetBodyAnimationClip(const std::shared_ptr<platform::AnimationClip>& clip);
    void PlayBodyAnimation(const std::shared_ptr<platform::AnimationClip>& clip);
    void SetHeadAnimationClip(const std::shared_ptr<platform::AnimationClip>& clip);
    void PlayHeadAnimation(const std::shared_ptr<platform::AnimationClip>& clip);
    void PlayEyeAnimation(const std::vector<std::shared_ptr<platform::AnimationClip>>* eyeClips);
    void RePlay();
    void Stop();

    // Frame-stepped play of a scenario (see the header comment).
    void PlayFrameByFrame(Resources::Scenario* scenario, Resources::OnUpdateFrame onUpdateFrame, int frameRate);
    void PlayFrame(Resources::Scenario* scenario, Resources::OnUpdateFrame onUpdateFrame, int frameRate);
    void PlayOneFrame(Resources::Scenario* scenario, Resources::OnUpdateFrame onUpdateFrame, int frameRate);
    void PlayFrameByFrameFor15FPSOneTime(Resources::Scenario* scenario, Resources::OnUpdateFrame onUpdateFrame, int frameRate);
    void PlayFrameByFrameFor15FPS(Resources::Scenario* scenario, Resources::OnUpdateFrame onUpdateFrame, int frameRate);
    void StopPlayingFrameByFrame();

    static void Register();

private:
    enum class Stepping { FrameByFrame, Frame, OneFrame, Fps15Once, Fps15ThreeTimes };
    void StartStepping(Stepping kind, Resources::Scenario* scenario, Resources::OnUpdateFrame onUpdateFrame, int frameRate);
    platform::Task MakeTask(Stepping kind, platform::Animation* anim, std::shared_ptr<platform::AnimationClip> clip,
                            Resources::OnUpdateFrame onUpdateFrame, int frameRate);
    platform::Animation* BodyAnimation();
    EyeShapeUpdater* FindEyeShapeUpdater() const;
    // The eye clip of `clips` for the avatar's current eye shape, or null when there is no eye player or asset.
    std::shared_ptr<platform::AnimationClip> EyeClipFor(EyeShapeUpdater& eyes,
                                                        const std::vector<std::shared_ptr<platform::AnimationClip>>& clips) const;
    int AvatarIndex() const;
};

}  // namespace Tavimo::Characters
