/*
 * Keeps a global list of enabled players and moves each one's clip states forward once per frame,
 * posing the hierarchy and then calling event receivers. Enabling and disabling a component edits
 * the list, StepAll walks a copy of it, and Step does the work for one player. States are built
 * lazily from the scene's clips, so lookups work even before Awake. Event receivers can run
 * arbitrary component methods, so the stepping code holds Ref handles and looks states up again by
 * name instead of keeping pointers across those calls.
 */
#include "platform/assets/Animation.h"

#include <algorithm>

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/MathConvert.h"
#include "platform/assets/Renderers.h"

namespace platform {

namespace {
std::vector<Ref<Animation>>& ActivePlayers() {
    static std::vector<Ref<Animation>> players;
    return players;
}
}  // namespace

float AnimationState::normalizedTime() const {
    // The result is not wrapped: time 3 in a clip of length 2 gives 1.5.
    const float len = length();
    return len > 0 ? time / len : 0.0f;
}

void AnimationState::SetNormalizedTime(float t) { time = t * length(); }

void Animation::EnsureStates() {
    if (statesBuilt_) return;
    // Set before the loop because GetState and AddClip call EnsureStates themselves; set later,
    // they would recurse without end.
    statesBuilt_ = true;
    // The first clip of a name wins here, as later ones find its state already present. The
    // default clip is added last under the same rule.
    for (const auto& c : clips)
        if (c && !GetState(c->name)) AddClip(c, c->name);
    if (clip && !GetState(clip->name)) AddClip(clip, clip->name);
}

void Animation::AddClip(std::shared_ptr<AnimationClip> c, const std::string& name) {
    if (!c) return;
    // Builds the scene's states first, so a clip added in code replaces a scene clip of the same
    // name.
    EnsureStates();
    auto state = std::make_unique<AnimationState>();
    state->name_ = name;
    state->clip_ = std::move(c);
    state->wrapMode = state->clip_->wrapMode;
    for (auto& s : states_) {
        if (s->name_ == name) {
            // Replacing destroys the old state, so pointers from GetState or States to it dangle.
            // The new state starts disabled at time 0, even if the old one was playing.
            s = std::move(state);
            return;
        }
    }
    states_.push_back(std::move(state));
}

void Animation::RemoveClip(const std::string& name) {
    EnsureStates();
    states_.erase(std::remove_if(states_.begin(), states_.end(), [&](auto& s) { return s->name_ == name; }),
                  states_.end());
}

// States are held by unique_ptr, so the returned pointer survives the addition of other clips; it
// ends when this name is replaced or removed.
AnimationState* Animation::GetState(const std::string& name) {
    EnsureStates();
    for (auto& s : states_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

std::vector<AnimationState*> Animation::States() {
    EnsureStates();
    std::vector<AnimationState*> out;
    for (auto& s : states_) out.push_back(s.get());
    return out;
}

bool Animation::Play(const std::string& name) {
    EnsureStates();
    const std::string wanted = name.empty() ? (clip ? clip->name : std::string()) : name;
    AnimationState* target = wanted.empty() ? nullptr : GetState(wanted);
    // Returns before touching the other states, so a failed Play leaves the current playback
    // running.
    if (!target) return false;
    for (auto& s : states_)
        if (s.get() != target && s->enabled) {
            s->enabled = false;
            s->time = 0;
        }
    // Playing a state that is already enabled just lets it run on. Otherwise fresh_ makes the next
    // Step show the current time without advancing and include events lying exactly on it.
    if (!target->enabled) target->fresh_ = true;
    target->enabled = true;
    return true;
}

void Animation::Stop() {
    for (auto& s : states_) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = GetState(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

// Being const, this does not build the states; before they exist the answer is false.
bool Animation::IsPlaying(const std::string& name) const {
    for (auto& s : states_)
        if (s->name_ == name) return s->enabled;
    return false;
}

bool Animation::isPlaying() const {
    for (auto& s : states_)
        if (s->enabled) return true;
    return false;
}

Transform* Animation::Resolve(const std::string& path) {
    if (path.empty()) return transform();
    auto it = paths_.find(path);
    // Only a live cached target is reused. A path that was not found, or whose object is gone, is
    // searched again on each call, so an object created later is picked up.
    if (it != paths_.end() && it->second) return it->second.get();
    Transform* t = transform()->Find(path);
    paths_[path] = t;
    return t;
}

// Needs a non-null clip, which the callers check. Values are written outright and weight is not
// read, so when two enabled states drive the same property, the later one in states_ wins.
void Animation::Apply(const AnimationState& s, float t) {
    const AnimationClip& c = *s.clip_;
    for (const auto& curve : c.transformCurves) {
        Transform* target = Resolve(curve.path);
        if (!target) continue;
        switch (curve.property) {
            case TransformProperty::Position: {
                const glm::vec4 v = SampleTransformCurve(curve, t);
                target->SetLocalPosition({v.x, v.y, v.z});
                break;
            }
            // Rotations have their own sampler because they are interpolated as quaternions, not
            // component by component.
            case TransformProperty::Rotation: target->SetLocalRotation(ToQuaternion(SampleRotation(curve, t))); break;
            case TransformProperty::Scale: {
                const glm::vec4 v = SampleTransformCurve(curve, t);
                target->SetLocalScale({v.x, v.y, v.z});
                break;
            }
        }
    }
    for (const auto& curve : c.blendShapeCurves) {
        Transform* target = Resolve(curve.path);
        if (!target) continue;
        if (auto* r = target->GetComponent<SkinnedMeshRenderer>())
            r->SetBlendShapeWeight(curve.shapeName, SampleBlendShapeCurve(curve, t));
    }
}

void Animation::Sample() {
    EnsureStates();
    for (auto& s : states_)
        if (s->enabled && s->clip_ && s->clip_->alive()) Apply(*s, WrapTime(s->time, s->length(), s->wrapMode));
}

void Animation::FireEvents(const std::vector<const AnimationEvent*>& events) {
    Ref<Animation> self = this;
    for (const AnimationEvent* e : events) {
        // Tests self first: if a receiver destroyed this component, gameObject() must not be
        // called on it.
        if (!self || !gameObject()) return;
        bool received = false;
        // A receiver may add or remove components; walk a snapshot of handles.
        std::vector<Ref<Component>> receivers;
        for (auto& c : gameObject()->components()) receivers.push_back(c.get());
        for (auto& r : receivers) {
            // An earlier receiver may have destroyed this component since the snapshot was taken.
            if (!r) continue;
            const TypeInfo* info = r->typeInfo();
            const MethodInfo* m = info ? info->FindMethod(e->functionName) : nullptr;
            if (!m) continue;
            received = true;
            Component* target = r.get();
            const std::string arg = e->stringParameter;
            Engine::Guard("AnimationEvent", [&] { m->call(*target, arg); });
        }
        // Reading gameObject() is valid here because no method was called for this event, so
        // nothing has run since the check at the top of the loop.
        if (!received)
            Log::Error("AnimationEvent '" + e->functionName + "' on object '" + gameObject()->name() +
                       "' has no receiver");
    }
}

void Animation::Step(float dt) {
    EnsureStates();
    Ref<Animation> self = this;
    // States may be added or removed by event receivers; step a snapshot by name.
    std::vector<std::string> names;
    for (auto& s : states_)
        if (s->enabled) names.push_back(s->name_);
    for (const auto& n : names) {
        if (!self) return;
        AnimationState* s = GetState(n);
        // A receiver earlier in this step may have removed, replaced or stopped the state. One it
        // started that is not in the snapshot waits for the next step.
        if (!s || !s->enabled) continue;
        if (!s->clip_ || !s->clip_->alive()) {
            s->enabled = false;
            continue;
        }
        const AnimationClip& c = *s->clip_;
        // The state's own mode comes first, then the component's. If both say Default, the clip
        // plays like Once.
        const WrapMode mode = s->wrapMode == WrapMode::Default ? wrapMode : s->wrapMode;
        const float from = s->time;
        const bool first = s->fresh_;
        s->fresh_ = false;
        // With time set to 0.5 and then Play, the first step shows 0.5; the next, with dt 0.1 and
        // speed 1, shows 0.6.
        if (!first) s->time += dt * s->speed;
        const float to = s->time;
        // With length 1 and time reaching 1.1, the pose at 1.0 is applied and the state stops.
        // ClampForever holds that pose but stays enabled, and a negative speed does not stop the
        // state here.
        const bool stops = (mode == WrapMode::Once || mode == WrapMode::Default) && to >= c.length && s->speed >= 0;
        Apply(*s, stops ? c.length : WrapTime(to, c.length, mode));
        std::vector<const AnimationEvent*> events;
        // Events fire only when time does not run backwards.
        if (to >= from) events = EventsCrossed(c, from, to, first, mode);
        // Rewound before the events fire, so a receiver that calls Play on this clip restarts it
        // from 0 and is not undone afterwards.
        if (stops) {
            s->enabled = false;
            s->time = 0;
        }
        // Keep the clip alive while its events run (a receiver may remove it).
        auto keep = s->clip_;
        // Must stay last in the loop body: receivers may delete s or this component, and the next
        // round checks both again.
        FireEvents(events);
    }
}

void Animation::StepAll(float dt) {
    auto players = ActivePlayers();  // snapshot: players may appear or go during a step
    for (auto& p : players)
        if (p && p->isActiveAndEnabled()) p->Step(dt);
}

void Animation::Awake() { EnsureStates(); }

void Animation::OnEnable() {
    auto& players = ActivePlayers();
    // Drops handles of destroyed players, then makes sure this one is listed once; a second entry
    // would step it twice per frame.
    players.erase(std::remove_if(players.begin(), players.end(), [](auto& r) { return !r; }), players.end());
    for (auto& p : players)
        if (p.get() == this) return;
    players.push_back(this);
}

void Animation::OnDisable() {
    auto& players = ActivePlayers();
    players.erase(std::remove_if(players.begin(), players.end(), [this](auto& r) { return !r || r.get() == this; }),
                  players.end());
}

void Animation::Start() {
    if (playAutomatically && clip) Play();
}

void RegisterAnimationTypes() {
    auto& names = EnumNames<WrapMode>::Table();
    if (names.empty())
        names = {{"Default", WrapMode::Default},
                 {"Once", WrapMode::Once},
                 {"Loop", WrapMode::Loop},
                 {"PingPong", WrapMode::PingPong},
                 {"ClampForever", WrapMode::ClampForever}};
    TypeRegistry::Register<Animation>("Animation")
        .Field("clip", &Animation::clip)
        .Field("clips", &Animation::clips)
        .Field("playAutomatically", &Animation::playAutomatically)
        .Field("wrapMode", &Animation::wrapMode);
}

}  // namespace platform
