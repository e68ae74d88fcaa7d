#pragma once
// The legacy animation player: clips by name, one state per clip, played on the object's hierarchy.
//
// Each frame's animation phase advances every enabled state of every active player by deltaTime x speed,
// then applies the clip at the wrapped time: transform curves set local position/rotation/scale of the
// object at the curve's path, blend-shape curves set weights on that object's SkinnedMeshRenderer.
// The first step after Play applies the state's time as it is (time set by the caller shows at once).
// Once/Default: on reaching the end the end pose is applied, the state stops and its time goes back to 0.
// Clip events crossed by a step call the method of that name (registered with TypeRegistry) on every
// component of this object that has it, with the event's text; an event nobody receives logs an error.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Object.h"
#include "platform/assets/AnimationClip.h"

namespace platform {

class Animation;

class AnimationState {
public:
    const std::string& name() const { return name_; }
    const std::shared_ptr<AnimationClip>& clip() const { return clip_; }
    float time = 0;
    float speed = 1;
    float weight = 1;
    WrapMode wrapMode = WrapMode::Default;
    bool enabled = false;

    float length() const { return clip_ ? clip_->length : 0.0f; }
    float frameRate() const { return clip_ ? clip_->frameRate : 0.0f; }
    // time / length (0 for an empty clip); setting it sets time.
    float normalizedTime() const;
    void SetNormalizedTime(float t);

private:
    friend class Animation;
    std::string name_;
    std::shared_ptr<AnimationClip> clip_;
    bool fresh_ = false;  // played, not stepped yet
};

class Animation : public Component {
public:
    std::shared_ptr<AnimationClip> clip;                 // the default clip
    std::vector<std::shared_ptr<AnimationClip>> clips;   // clips added under their own names at Awake
    bool playAutomatically = false;
    WrapMode wrapMode = WrapMode::Default;               // for states whose clip says Default

    // Adds (or replaces) the clip under `name`.
    void AddClip(std::shared_ptr<AnimationClip> clip, const std::string& name);
    void RemoveClip(const std::string& name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    AnimationState* GetState(const std::string& name);
    AnimationState* operator[](const std::string& name) { return GetState(name); }
    std::vector<AnimationState*> States();

    // Plays the named clip (the default clip when empty) and stops the others; time is kept (Stop rewinds).
    // False when there is no such clip.
    bool Play(const std::string& name = "");
    void Stop();
    void Stop(const std::string& name);
    bool IsPlaying(const std::string& name) const;
    bool isPlaying() const;
    // Applies every enabled state at its current time now, without advancing or firing events.
    void Sample();

    // One animation step (the frame loop calls it for every active player).
    void Step(float deltaTime);
    // Steps every active player; installed as the animation-phase frame hook.
    static void StepAll(float deltaTime);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void EnsureStates();
    void Apply(const AnimationState& s, float clipTime);
    Transform* Resolve(const std::string& path);
    void FireEvents(const std::vector<const AnimationEvent*>& events);

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::map<std::string, Ref<Transform>> paths_;
    bool statesBuilt_ = false;
};

void RegisterAnimationTypes();

}  // namespace platform
