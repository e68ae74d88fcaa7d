#pragma once
// A small particle effect: bursts of little cubes that fly out from the object, rise and shrink away.
//
// Playing: every `duration` seconds of engine time a cycle emits `maxParticles` particles, evenly spread
// over the cycle; each lives `lifetime` seconds. A looping effect starts a new cycle at the end of each
// one; a non-looping effect stops emitting after one cycle. Stop() ends emission at once. Once emission
// has ended and the last particle has died the effect is stopped: `stopped` fires once (a later Play starts
// afresh). `playOnAwake` plays it when the object awakes. Particles are drawn in world space from where
// their object was when they were emitted (a queued draw per particle, Unlit/Color in `startColor`).
// Runs are repeatable: particle directions come from the particle's number, not a random source.
#include "platform/Event.h"
#include "platform/Math.h"
#include "platform/Object.h"

namespace platform {

class ParticleSystem : public Component {
public:
    bool loop = true;
    bool playOnAwake = true;
    float duration = 1;       // seconds per emission cycle
    float lifetime = 0.6f;    // seconds
    float startSpeed = 0.8f;  // metres a second
    float startSize = 0.04f;  // edge of a particle's cube, metres
    int maxParticles = 12;    // per cycle
    Color startColor{1, 0.85f, 0.3f, 1};

    Event<> stopped;

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Particles alive now.
    int particleCount() const;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    static void Register();

private:
    struct Particle {
        Vector3 origin;
        Vector3 velocity;
        double born = 0;
    };
    double Now() const;
    std::vector<Particle> particles_;
    bool playing_ = false, emitting_ = false;
    double started_ = 0;
    int emitted_ = 0;
};

}  // namespace platform
