/*
 * Emits, ages and draws small cubes on a fixed timetable measured from the moment Play was called.
 * Update works out how many particles are due, adds the missing ones, removes the expired and ends
 * the run; LateUpdate then queues a draw for each survivor. A particle stores only its origin,
 * velocity and birth time, and its position and size are computed from its age, so frame rate does
 * not alter its path.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Engine.h"
#include "platform/TypeRegistry.h"
#include "platform/assets/Material.h"
#include "platform/assets/Mesh.h"
#include "platform/render/Camera.h"

namespace platform {

namespace {

std::shared_ptr<Mesh> CubeMesh() {
    static std::shared_ptr<Mesh> cached;  // one cube for the run
    if (cached) return cached;
    auto m = std::make_shared<Mesh>();
    m->name = "ParticleCube";
    // The bits of c choose the corner: bit 0 is x, bit 1 is y, bit 2 is z, so c = 5 gives (0.5,
    // -0.5, 0.5). The index list below relies on this numbering and winds its triangles to face
    // outward.
    for (int c = 0; c < 8; ++c) m->vertices.push_back({(c & 1) ? 0.5f : -0.5f, (c & 2) ? 0.5f : -0.5f, (c & 4) ? 0.5f : -0.5f});
    for (auto& v : m->vertices) m->normals.push_back(glm::normalize(v));
    m->submeshes = {{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}};
    m->RecalculateBounds();
    cached = m;
    return m;
}

// A direction on the upper half sphere for particle number n (golden-angle spiral).
Vector3 Direction(int n, int count) {
    const float golden = 2.39996323f;
    // Height depends on the slot within the cycle: with count 12 it climbs from 0.28125 for n = 0
    // to 0.96875 for n = 11. The radius below then keeps the direction at unit length.
    const float h = 0.25f + 0.75f * (float(n % std::max(1, count)) + 0.5f) / float(std::max(1, count));
    const float r = std::sqrt(std::max(0.0f, 1 - h * h));
    return {r * std::cos(golden * float(n)), h, r * std::sin(golden * float(n))};
}

}  // namespace

double ParticleSystem::Now() const { return Time::time(); }

void ParticleSystem::Play() {
    playing_ = emitting_ = true;
    started_ = Now();
    emitted_ = 0;
    particles_.clear();
}

void ParticleSystem::Stop() { emitting_ = false; }

int ParticleSystem::particleCount() const { return int(particles_.size()); }

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    const double now = Now();
    const int perCycle = std::max(1, maxParticles);
    // Keeps the division below from meeting a zero or negative duration.
    const double cycle = std::max(1e-3, double(duration));
    if (emitting_) {
        // Particles due by now: one every cycle / perCycle seconds from the start.
        long due = long(std::floor((now - started_) / cycle * perCycle)) + 1;
        // The + 1 above makes the first particle due at once: with the defaults, 0.25 s gives
        // floor(3) + 1 = 4. A single cycle is capped at its 12 particles.
        if (!loop) due = std::min<long>(due, perCycle);
        for (; emitted_ < due; ++emitted_) {
            Particle p;
            p.origin = transform()->position();
            p.velocity = Direction(emitted_, perCycle) * startSpeed;
            // Birth follows the timetable, not the frame, so after a long frame several new
            // particles start at different ages, and some may expire straight away.
            p.born = started_ + cycle * emitted_ / perCycle;
            particles_.push_back(p);
        }
        if (!loop && emitted_ >= perCycle) emitting_ = false;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [&](const Particle& p) { return now - p.born >= lifetime; }),
                     particles_.end());
    if (!emitting_ && particles_.empty()) {
        // Cleared before the event, so a listener that calls Play starts a new run that is not
        // switched off afterwards.
        playing_ = false;
        stopped.Invoke();
    }
}

void ParticleSystem::LateUpdate() {
    if (particles_.empty()) return;
    // Built once per frame and shared by the draws, so a changed startColor also shows on
    // particles already in flight.
    auto material = std::make_shared<Material>("Unlit/Color");
    material->SetColor("_Color", startColor);
    const double now = Now();
    for (const Particle& p : particles_) {
        const float age = float(now - p.born);
        // Shrinks linearly with age: at 0.3 s of a 0.6 s life, k is 0.5 and a 0.04 cube is drawn
        // at 0.02.
        const float k = std::clamp(1 - age / std::max(1e-3f, lifetime), 0.0f, 1.0f);
        const Vector3 at = p.origin + p.velocity * age + Vector3{0, 0.5f * age * age, 0};
        DrawItem item;
        item.mesh = CubeMesh();
        item.materials = {material};
        item.layer = gameObject()->layer();
        item.model = glm::scale(glm::translate(glm::mat4(1), glm::vec3(at.x, at.y, at.z)), glm::vec3(startSize * k));
        Graphics::DrawMesh(std::move(item));
    }
}

void ParticleSystem::Register() {
    TypeRegistry::Register<ParticleSystem>("ParticleSystem")
        .Field("loop", &ParticleSystem::loop)
        .Field("playOnAwake", &ParticleSystem::playOnAwake)
        .Field("duration", &ParticleSystem::duration)
        .Field("lifetime", &ParticleSystem::lifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Field("startColor", &ParticleSystem::startColor)
        .Method("Play", &ParticleSystem::Play)
        .Method("Stop", &ParticleSystem::Stop);
}

}  // namespace platform
