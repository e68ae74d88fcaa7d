/*
 * Plays an avatar's body, eye and scenario animations, either in real time or stepped by hand, one
 * pose per frame. The lower layer swaps clips and holds the stepping coroutines: each freezes an
 * animation, sets its time itself and tells a callback whether another pose follows. The component
 * above it picks a scenario slot by the avatar's index and an eye clip by the eye shape's index,
 * then hands them down. During stepping the scenario, body and eye animations run as separate
 * coroutines, and the body's alone carries the caller's callback.
 */
#include "avatar/CharacterAnimationPlayer.h"

#include "avatar/Character.h"
#include "avatar/EyeUpdaters.h"
#include "frame/Help.h"
#include "media/Scenario.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/TypeRegistry.h"

namespace Tavimo::Resources {

using platform::Animation;
using platform::AnimationClip;
using platform::AnimationState;
using platform::Log;

namespace {

// A state is found through the current clip's name, so the result is null when the animation is
// gone, has no clip, or does not know that name.
AnimationState* CurrentState(Animation* anim) {
    if (!anim || !anim->clip) return nullptr;
    return anim->GetState(anim->clip->name);
}

void Report(const OnUpdateFrame& cb, bool hasNextFrame) {
    // The callback may be empty: the scenario and eye steppings are started without one.
    if (cb) cb(hasNextFrame);
}

// Every stepping ends alike: "no next frame", then one frame for the caller to take the last pose.
platform::Task ReportEnd(OnUpdateFrame cb) {
    Report(cb, false);
    co_await platform::WaitFrame();
}

}  // namespace

namespace {

// Replaces the player's current clip by `clip` at `startTime`; the two callers log their own texts.
bool PutClip(Animation* anim, const std::shared_ptr<AnimationClip>& clip, float startTime, const char* noAnim,
             const char* noClip) {
    if (!anim) {
        Log::Error(noAnim);
        return false;
    }
    if (!clip) {
        Log::Error(noClip);
        return false;
    }
    // The old clip is removed by name before the new one is added, so clips do not pile up over
    // repeated calls. Both null checks come earlier, so a refused call leaves the animation
    // untouched.
    if (anim->clip) anim->RemoveClip(anim->clip->name);
    anim->AddClip(clip, clip->name);
    anim->clip = clip;
    if (AnimationState* s = anim->GetState(clip->name)) s->time = startTime;
    return true;
}

}  // namespace

void AnimationExtensions::Play(Animation* anim, const std::shared_ptr<AnimationClip>& clip, float startTime) {
    if (PutClip(anim, clip, startTime, "scenario anim error", "scenario clip error")) anim->Play(clip->name);
}

// Puts the clip in place without starting it; the caller decides whether to play. Play above does
// the same swap and then starts the clip.
void AnimationExtensions::SetAnimClip(Animation* anim, const std::shared_ptr<AnimationClip>& clip, float startTime) {
    PutClip(anim, clip, startTime, "AnimationExtensions::scenario anim is null", "AnimationExtensions::scenario clip is null");
}

// Prepares an animation for stepping and returns its state, or null when there is nothing to step.
// A null clip means "step the clip already there", which is how the scenario's own animation is
// driven.
AnimationState* AnimationExtensions::Freeze(Animation* anim, const std::shared_ptr<AnimationClip>& clip, bool removeCurrent) {
    if (!anim) return nullptr;
    if (clip) {
        // With removeCurrent false the former clip stays on the animation beside the new one,
        // although the new one becomes current.
        if (removeCurrent && anim->clip) anim->RemoveClip(anim->clip->name);
        anim->AddClip(clip, clip->name);
        anim->clip = clip;
    }
    AnimationState* state = CurrentState(anim);
    if (!state) return nullptr;
    // At speed 0 the state does not advance by itself, but it still has to be playing for the
    // times set by the steppings to show as poses.
    state->speed = 0;
    anim->Play(state->name());
    return state;
}

platform::Task AnimationExtensions::PlayFrameByFrame15To10(platform::Ref<Animation> anim, std::shared_ptr<AnimationClip> clip,
                                                           OnUpdateFrame onUpdateFrame) {
    if (!Freeze(anim.get(), clip, true)) {
        co_await ReportEnd(onUpdateFrame);
        co_return;
    }
    co_await platform::WaitFrame();
    // The player may be gone, or its state replaced, while we waited: look again each step.
    AnimationState* state = CurrentState(anim.get());
    const float length = state ? state->length() : 0.0f;
    // A one-second clip gives 15 steps. Without a state the length counts as 0, so the loop is
    // skipped and the caller just gets the final false.
    const int steps = static_cast<int>(length * 15);
    if (state) state->time = 0;
    for (int i = 1; i <= steps; ++i) {
        // Dropping every third step turns 15 steps into 10: 1, 2, 4, 5, 7, 8, 10, 11, 13 and 14.
        // With the starting pose that makes 11 callbacks for a one-second clip, ten true and a
        // last false.
        if (i % 3 == 0) continue;
        // The report comes before the time moves on, so during the callback the animation still
        // stands at the previous pose, the first time at 0.
        Report(onUpdateFrame, true);
        if ((state = CurrentState(anim.get()))) state->time = i * kStep15;
        co_await platform::WaitFrame();
    }
    Report(onUpdateFrame, false);
    co_await platform::WaitFrame();
}

// Steps through two poses whatever the clip's length: the start, reported with true, and one step
// later, reported with false.
platform::Task AnimationExtensions::PlayFrame15To10(platform::Ref<Animation> anim, std::shared_ptr<AnimationClip> clip,
                                                    OnUpdateFrame onUpdateFrame) {
    if (!Freeze(anim.get(), clip, true)) {
        co_await ReportEnd(onUpdateFrame);
        co_return;
    }
    co_await platform::WaitFrame();
    AnimationState* state = CurrentState(anim.get());
    if (state) state->time = 0;
    Report(onUpdateFrame, true);
    if ((state = CurrentState(anim.get()))) state->time = kStep15;
    co_await platform::WaitFrame();
    Report(onUpdateFrame, false);
    co_await platform::WaitFrame();
}

// Gives a single callback, with false, one frame after the freeze. The state's time is not set
// here, so the pose is the one the frozen state already had.
platform::Task AnimationExtensions::PlayOneFrame15To10(platform::Ref<Animation> anim, std::shared_ptr<AnimationClip> clip,
                                                       OnUpdateFrame onUpdateFrame) {
    if (!Freeze(anim.get(), clip, true)) {
        co_await ReportEnd(onUpdateFrame);
        co_return;
    }
    co_await platform::WaitFrame();
    Report(onUpdateFrame, false);
}

platform::Task AnimationExtensions::PlayFrameByFrame15FPS(platform::Ref<Animation> anim, std::shared_ptr<AnimationClip> clip,
                                                          bool b3Times, OnUpdateFrame onUpdateFrame, int frameRate) {
    Help::DebugLog("AnimationExtensions::PlayFrameByFrame15FPS frameRate : " + std::to_string(frameRate));
    // A rate of zero or less would break the division below, so the caller gets just the closing
    // false. Freeze is evaluated first, so by then the clip has already been swapped in and
    // frozen.
    if (!Freeze(anim.get(), clip, false) || frameRate <= 0) {
        co_await ReportEnd(onUpdateFrame);
        co_return;
    }
    co_await platform::WaitFrame();
    const float step = 1.0f / static_cast<float>(frameRate);
    AnimationState* state = CurrentState(anim.get());
    // The count is cut to whole steps: 2 seconds at 15 give 30, and 1.5 seconds give 22, not 22.5.
    const int steps = static_cast<int>((state ? state->length() : 0.0f) * static_cast<float>(frameRate));
    if (state) state->time = 0;
    const int passes = b3Times ? 3 : 1;
    // Each pass begins at step 1, so the pose at time 0 appears before the first pass and not
    // between passes. With 30 steps, three passes make 90 true reports and one false at the very
    // end.
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 1; i <= steps; ++i) {
            Report(onUpdateFrame, true);
            if ((state = CurrentState(anim.get()))) state->time = static_cast<float>(i) * step;
            co_await platform::WaitFrame();
        }
    }
    Report(onUpdateFrame, false);
    co_await platform::WaitFrame();
}

// One pass at the given rate: a one-second clip at 10 gives ten true reports and a closing false.
// A clip shorter than one step goes straight to the false.
platform::Task AnimationExtensions::PlayFrameByFrame(platform::Ref<Animation> anim, std::shared_ptr<AnimationClip> clip,
                                                     OnUpdateFrame onUpdateFrame, int frameRate) {
    if (!Freeze(anim.get(), clip, false) || frameRate <= 0) {
        co_await ReportEnd(onUpdateFrame);
        co_return;
    }
    co_await platform::WaitFrame();
    const float step = 1.0f / static_cast<float>(frameRate);
    AnimationState* state = CurrentState(anim.get());
    const int steps = static_cast<int>((state ? state->length() : 0.0f) * static_cast<float>(frameRate));
    for (int i = 1; i <= steps; ++i) {
        Report(onUpdateFrame, true);
        // The state is fetched again after every wait, because the animation may have been
        // destroyed or given another clip meanwhile; the reports go on even then.
        if ((state = CurrentState(anim.get()))) state->time = static_cast<float>(i) * step;
        co_await platform::WaitFrame();
    }
    Report(onUpdateFrame, false);
    co_await platform::WaitFrame();
}

}  // namespace Tavimo::Resources

namespace Tavimo::Characters {

using platform::Animation;
using platform::AnimationClip;
using platform::Log;
using Resources::AnimationExtensions;
using Resources::OnUpdateFrame;
using Resources::Scenario;
using ClipList = std::vector<std::shared_ptr<AnimationClip>>;

void CharacterAnimationPlayer::Start() { mBodyAnimation = gameObject()->GetComponent<Animation>(); }

// Looks the animation up again when the cached reference is unset, which covers calls made before
// Start and an animation destroyed since.
Animation* CharacterAnimationPlayer::BodyAnimation() {
    if (!mBodyAnimation) mBodyAnimation = gameObject()->GetComponent<Animation>();
    return mBodyAnimation.get();
}

// Searched on each call and not cached, so an eye part replaced at run time is found.
EyeShapeUpdater* CharacterAnimationPlayer::FindEyeShapeUpdater() const { return GetComponentInChildren<EyeShapeUpdater>(); }

// Without a Character above it the player uses slot 0, the same slot as the user's avatar, which
// the spawner creates with index 0.
int CharacterAnimationPlayer::AvatarIndex() const {
    const Character* c = GetComponentInParent<Character>();
    return c ? c->index : 0;
}

// Picks the clip made for the current eye shape. Eyes without an animation or asset give null
// silently; an index outside the list, such as 2 with two clips, is logged. Callers then leave the
// eyes alone and still animate the body.
std::shared_ptr<AnimationClip> CharacterAnimationPlayer::EyeClipFor(EyeShapeUpdater& eyes, const ClipList& clips) const {
    if (!eyes.eyeShapeAnimation() || !eyes.eyeShapeAsset) return nullptr;
    const int e = eyes.eyeShapeAsset->index;
    if (e < 0 || static_cast<size_t>(e) >= clips.size()) {
        Log::Error("CharacterAnimationPlayer: no eye clip for eye shape " + std::to_string(e));
        return nullptr;
    }
    return clips[static_cast<size_t>(e)];
}

platform::AnimationState* CharacterAnimationPlayer::GetPlayingState() {
    // The component is fetched again when the cached one has no clip as well as when it is
    // missing.
    if (!mBodyAnimation || !mBodyAnimation->clip) mBodyAnimation = gameObject()->GetComponent<Animation>();
    if (!mBodyAnimation || !mBodyAnimation->clip) return nullptr;
    return mBodyAnimation->GetState(mBodyAnimation->clip->name);
}

void CharacterAnimationPlayer::Play(Scenario* scenario) {
    EyeShapeUpdater* eyes = FindEyeShapeUpdater();
    if (!eyes) {
        Log::Error("Eye shape updater is missing!");
        return;
    }
    if (!scenario) return;
    const int index = AvatarIndex();
    if (!mBodyAnimation) {
        Log::Error("Main animation is missing!");
        mBodyAnimation = gameObject()->GetComponent<Animation>();
        if (!mBodyAnimation) Log::Error("Body is missing!");
    }
    // Started before the slot is checked, so the scenario's own animation plays even when it has
    // no slot for this avatar.
    if (scenario->animationPlayer) scenario->animationPlayer->Play();
    if (index < 0 || static_cast<size_t>(index) >= scenario->animations.size()) {
        Log::Error("CharacterAnimationPlayer::Play the scenario has no slot " + std::to_string(index));
        return;
    }
    const auto& slot = scenario->animations[static_cast<size_t>(index)];
    // With no body animation or clip this just logs an error, and the eyes below can still start.
    AnimationExtensions::Play(mBodyAnimation.get(), slot.bodyClip, 0);
    if (auto eyeClip = EyeClipFor(*eyes, slot.eyeAnimations)) AnimationExtensions::Play(eyes->eyeShapeAnimation(), eyeClip, 0);
}

void CharacterAnimationPlayer::Play(platform::GameObject* scenarioPrefab) {
    if (!scenarioPrefab) return;
    if (auto* s = scenarioPrefab->GetComponent<Scenario>()) Play(s);
}

void CharacterAnimationPlayer::PlayDefaultAnimation() {
    // The sex is read from the saved settings, not from the Character: a "femalehaircut" key means
    // female, its absence male.
    const bool female = Help::JsonSelfCheck().contains("femalehaircut");
    platform::Ref<platform::GameObject>& slot = female ? femaleDefaultAniObj : maleDefaultAniObj;
    if (!slot) {
        const std::string path = female ? "MyHomeAnimation/FemaleDefaultAnimation" : "MyHomeAnimation/MaleDefaultAnimation";
        auto tpl = platform::Resources::Load<platform::GameObject>(path);
        if (!tpl) {
            Log::Error("CharacterAnimationPlayer::PlayDefaultAnimation no idle scenario " + path);
            return;
        }
        // The instance is kept per sex, so later calls reuse it. If it has been destroyed the
        // reference reads as unset and the template is loaded and copied again.
        slot = platform::Instantiate(tpl.get());
    }
    Play(slot.get());
}

void CharacterAnimationPlayer::SetAnimationData(const std::shared_ptr<AnimationClip>& bodyClip, const ClipList* eyeClips) {
    if (!bodyClip) {
        Log::Error("CharacterAnimationPlayer::SetAnimationData bodyClip is null");
        return;
    }
    if (!eyeClips) {
        Log::Error("CharacterAnimationPlayer::SetAnimationData eyeClips is null");
        return;
    }
    // This check also fills mBodyAnimation, which is used directly further down.
    if (!BodyAnimation()) {
        Log::Error("CharacterAnimationPlayer::SetAnimationData mBodyAnimation is null");
        return;
    }
    EyeShapeUpdater* eyes = FindEyeShapeUpdater();
    if (!eyes) {
        Log::Error("CharacterAnimationPlayer::SetAnimationData eyeShapeUpdater is null");
        return;
    }
    // All the null checks come before the first change, so a call refused by them leaves both body
    // and eyes as they were. A missing eye clip is found later: the body then has its new clip
    // while the eyes keep the old one.
    AnimationExtensions::SetAnimClip(mBodyAnimation.get(), bodyClip, 0);
    if (auto eyeClip = EyeClipFor(*eyes, *eyeClips)) AnimationExtensions::SetAnimClip(eyes->eyeShapeAnimation(), eyeClip, 0);
}

namespace {
// The clip onto the animation, as the clip setters and players share it; false (logged with the caller's
// names) when either is missing. `play` also starts it when nothing plays.
bool PutClip(Animation* anim, const std::shared_ptr<AnimationClip>& clip, bool play, const char* op, const char* clipName,
             const char* animName) {
    const std::string head = std::string("CharacterAnimationPlayer::") + op + " ";
    if (!clip) {
        Log::Error(head + clipName + " is null");
        return false;
    }
    if (!anim) {
        Log::Error(head + animName + " is null");
        return false;
    }
    // The new clip takes the old one's place: it plays when nothing else does.
    AnimationExtensions::SetAnimClip(anim, clip, 0);
    if (play && !anim->isPlaying()) anim->Play(clip->name);
    return true;
}
}  // namespace

void CharacterAnimationPlayer::SetBodyAnimationClip(const std::shared_ptr<AnimationClip>& clip) {
    // The cached reference is used without a lookup, so a call before Start logs an error and does
    // nothing unless scene data has filled the field.
    PutClip(mBodyAnimation.get(), clip, false, "SetBodyAnimationClip", "bodyAnimClip", "mBodyAnimation");
}

void CharacterAnimationPlayer::PlayBodyAnimation(const std::shared_ptr<AnimationClip>& clip) {
    PutClip(mBodyAnimation.get(), clip, true, "PlayBodyAnimation", "bodyAnimClip", "mBodyAnimation");
}

void CharacterAnimationPlayer::SetHeadAnimationClip(const std::shared_ptr<AnimationClip>& clip) {
    // No lookup here fills headAnimation; it is a registered field, and while it is unset the head
    // calls just log an error.
    PutClip(headAnimation.get(), clip, false, "SetHeadAnimationClip", "headAnimClip", "headAnimation");
}

void CharacterAnimationPlayer::PlayHeadAnimation(const std::shared_ptr<AnimationClip>& clip) {
    PutClip(headAnimation.get(), clip, true, "PlayHeadAnimation", "headAnimClip", "headAnimation");
}

void CharacterAnimationPlayer::PlayEyeAnimation(const ClipList* eyeClips) {
    if (!eyeClips) {
        Log::Error("CharacterAnimationPlayer::PlayEyeAnimation eyeClips is null");
        return;
    }
    EyeShapeUpdater* eyes = FindEyeShapeUpdater();
    if (!eyes) {
        Log::Error("CharacterAnimationPlayer::PlayEyeAnimation eyeShapeUpdater is null");
        return;
    }
    auto clip = EyeClipFor(*eyes, *eyeClips);
    Animation* eyeAnim = eyes->eyeShapeAnimation();
    // Returns quietly, since EyeClipFor has already logged an index outside the list and eyes
    // without an animation have nothing to play.
    if (!clip || !eyeAnim) return;
    AnimationExtensions::SetAnimClip(eyeAnim, clip, 0);
    if (!eyeAnim->isPlaying()) eyeAnim->Play(clip->name);
}

void CharacterAnimationPlayer::RePlay() {
    EyeShapeUpdater* eyes = FindEyeShapeUpdater();
    if (!eyes) {
        Log::Error("Eye shape updater is missing!");
        return;
    }
    // Animations already playing are left alone, so a repeated call does not restart them. Without
    // an eye shape updater the method has returned above and the body is not started either.
    if (Animation* body = BodyAnimation(); body && !body->isPlaying()) body->Play();
    if (Animation* eye = eyes->eyeShapeAnimation(); eye && !eye->isPlaying()) eye->Play();
}

void CharacterAnimationPlayer::Stop() {
    EyeShapeUpdater* eyes = FindEyeShapeUpdater();
    if (!eyes) {
        Log::Error("Eye shape updater is missing!");
        return;
    }
    // Body and eyes stop together: when the eye shape updater is missing, the early return leaves
    // the body playing. StopPlayingFrameByFrame has no such condition.
    if (Animation* body = BodyAnimation(); body && body->isPlaying()) body->Stop();
    if (Animation* eye = eyes->eyeShapeAnimation(); eye && eye->isPlaying()) eye->Stop();
}

platform::Task CharacterAnimationPlayer::MakeTask(Stepping kind, Animation* anim, std::shared_ptr<AnimationClip> clip,
                                                  OnUpdateFrame onUpdateFrame, int frameRate) {
    // The coroutine lives across frames, so it gets a checked reference instead of the raw
    // pointer; an animation destroyed meanwhile then reads as null.
    platform::Ref<Animation> ref(anim);
    switch (kind) {
        // The first three kinds step by a fixed interval and do not use frameRate; it reaches the
        // two 15 FPS kinds alone.
        case Stepping::FrameByFrame: return AnimationExtensions::PlayFrameByFrame15To10(ref, std::move(clip), std::move(onUpdateFrame));
        case Stepping::Frame: return AnimationExtensions::PlayFrame15To10(ref, std::move(clip), std::move(onUpdateFrame));
        case Stepping::OneFrame: return AnimationExtensions::PlayOneFrame15To10(ref, std::move(clip), std::move(onUpdateFrame));
        case Stepping::Fps15Once:
            return AnimationExtensions::PlayFrameByFrame15FPS(ref, std::move(clip), false, std::move(onUpdateFrame), frameRate);
        case Stepping::Fps15ThreeTimes:
            return AnimationExtensions::PlayFrameByFrame15FPS(ref, std::move(clip), true, std::move(onUpdateFrame), frameRate);
    }
    return {};
}

void CharacterAnimationPlayer::StartStepping(Stepping kind, Scenario* scenario, OnUpdateFrame onUpdateFrame, int frameRate) {
    EyeShapeUpdater* eyes = FindEyeShapeUpdater();
    if (!eyes) {
        // Every early return sends one false, so a caller waiting for the end of the stepping is
        // released even when nothing could start.
        if (onUpdateFrame) onUpdateFrame(false);
        Log::Error(kind == Stepping::FrameByFrame ? "gif generate Eye shape updater is missing!" : "Eye shape updater is missing!");
        return;
    }
    const int index = AvatarIndex();
    Animation* body = gameObject()->GetComponent<Animation>();
    mBodyAnimation = body;
    // A missing body animation does not end the call: its stepping finds nothing to freeze and
    // sends the closing false itself.
    if (!body) Log::Error("Main animation is missing!");
    // The range is checked before the address is taken, so a null scenario, a negative index or
    // one past the last slot all end as a null slot.
    const Scenario::CharacterAnimation* slot =
        scenario && index >= 0 && static_cast<size_t>(index) < scenario->animations.size() ? &scenario->animations[static_cast<size_t>(index)] : nullptr;
    if (!slot) {
        // Nothing to step: the caller still hears the end.
        Log::Error("CharacterAnimationPlayer: the scenario has no slot " + std::to_string(index));
        if (onUpdateFrame) onUpdateFrame(false);
        return;
    }
    // The null clip makes the scenario's animation step through the clip it already has. It gets
    // no callback, and neither do the eyes, so the caller hears one report per step and not three.
    if (scenario->animationPlayer) StartCoroutine(MakeTask(kind, scenario->animationPlayer.get(), nullptr, {}, frameRate));
    // The task receives its own shared pointer to the clip, so the clip stays alive if the
    // scenario is destroyed during stepping.
    StartCoroutine(MakeTask(kind, body, slot->bodyClip, std::move(onUpdateFrame), frameRate));
    if (auto eyeClip = EyeClipFor(*eyes, slot->eyeAnimations))
        StartCoroutine(MakeTask(kind, eyes->eyeShapeAnimation(), eyeClip, {}, frameRate));
    else if (kind == Stepping::FrameByFrame)
        Log::Error("gif generate eyeShapeUpdater.eyeShapeAnimation = null");
}

void CharacterAnimationPlayer::PlayFrameByFrame(Scenario* scenario, OnUpdateFrame onUpdateFrame, int frameRate) {
    StartStepping(Stepping::FrameByFrame, scenario, std::move(onUpdateFrame), frameRate);
}
void CharacterAnimationPlayer::PlayFrame(Scenario* scenario, OnUpdateFrame onUpdateFrame, int frameRate) {
    StartStepping(Stepping::Frame, scenario, std::move(onUpdateFrame), frameRate);
}
void CharacterAnimationPlayer::PlayOneFrame(Scenario* scenario, OnUpdateFrame onUpdateFrame, int frameRate) {
    StartStepping(Stepping::OneFrame, scenario, std::move(onUpdateFrame), frameRate);
}
void CharacterAnimationPlayer::PlayFrameByFrameFor15FPSOneTime(Scenario* scenario, OnUpdateFrame onUpdateFrame, int frameRate) {
    StartStepping(Stepping::Fps15Once, scenario, std::move(onUpdateFrame), frameRate);
}
void CharacterAnimationPlayer::PlayFrameByFrameFor15FPS(Scenario* scenario, OnUpdateFrame onUpdateFrame, int frameRate) {
    // Runs the clip three times with a single closing false, where the OneTime variant runs it
    // once.
    StartStepping(Stepping::Fps15ThreeTimes, scenario, std::move(onUpdateFrame), frameRate);
}

void CharacterAnimationPlayer::StopPlayingFrameByFrame() {
    // Stepping ends at once, so a run cut short here does not send its final false; whoever calls
    // this must not go on waiting for it.
    StopAllCoroutines();
    if (Animation* body = BodyAnimation()) body->Stop();
    if (EyeShapeUpdater* eyes = FindEyeShapeUpdater())
        if (Animation* eye = eyes->eyeShapeAnimation()) eye->Stop();
    Help::DebugLog(" ---- StopPlayingFrameByFrame");
}

// Fields and methods are registered by text, so a renamed member must keep its text for stored
// data and calls by name to find it.
void CharacterAnimationPlayer::Register() {
    platform::TypeRegistry::Register<CharacterAnimationPlayer>("CharacterAnimationPlayer")
        .Field("mBodyAnimation", &CharacterAnimationPlayer::mBodyAnimation)
        .Field("headAnimation", &CharacterAnimationPlayer::headAnimation)
        .Field("femaleDefaultAniObj", &CharacterAnimationPlayer::femaleDefaultAniObj)
        .Field("maleDefaultAniObj", &CharacterAnimationPlayer::maleDefaultAniObj)
        .Method("PlayDefaultAnimation", &CharacterAnimationPlayer::PlayDefaultAnimation)
        .Method("RePlay", &CharacterAnimationPlayer::RePlay)
        .Method("Stop", &CharacterAnimationPlayer::Stop)
        .Method("StopPlayingFrameByFrame", &CharacterAnimationPlayer::StopPlayingFrameByFrame);
}

}  // namespace Tavimo::Characters
