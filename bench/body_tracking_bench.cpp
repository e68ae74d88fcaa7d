// Body tracking's per-update work, against the 33 ms of a frame at 30 fps:
//   BM_ApplyBodyPose      one body update on a rig of the 91 joints (83 bones set, eye joints left alone)
//   BM_BodyManagerStep    one engine frame with the stand-in's manager replaying one body (a recording frame
//                         a frame, turned into an update event; no rig, so no tracker work)
//   BM_TriggerStep        one trigger contact step: a stage trigger and two foot spheres among `range(0)` other
//                         components of the scene
#include <benchmark/benchmark.h>

#include <vector>

#include "ar/BoneController.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ar/HumanBodies.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Triggers.h"

namespace {

namespace ar = platform::ar;

struct Quiet {
    Quiet() {
        platform::Log::SetSink([](platform::LogLevel, std::string_view) {});
        platform::Engine::Boot({});
    }
    ~Quiet() {
        platform::Engine::Shutdown();
        platform::Log::SetSink(nullptr);
    }
};

void BM_ApplyBodyPose(benchmark::State& state) {
    Quiet quiet;
    auto* rig = platform::GameObject::Create("Rig");
    std::vector<platform::Transform*> bones;
    for (int i = 0; i < ar::kBodyJointCount; ++i) {
        const int p = ar::BodyJointParents()[size_t(i)];
        bones.push_back(&platform::GameObject::Create(ar::kBodyJointNames[size_t(i)], p < 0 ? &rig->transform() : bones[size_t(p)])->transform());
    }
    auto* controller = rig->AddComponent<BoneController>();
    controller->m_SkeletonRoot = bones[0];
    controller->InitializeSkeletonJoints();
    ar::HumanBody body;
    body.jointsCreated = true;
    body.joints = ar::NeutralBodyPose();
    for (auto& j : body.joints) j.localRotation = platform::Quaternion::Euler(3, 5, 7);
    for (auto _ : state) controller->ApplyBodyPose(body);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ApplyBodyPose);

void BM_BodyManagerStep(benchmark::State& state) {
    Quiet quiet;
    auto* run = platform::GameObject::Create("Session")->AddComponent<ar::BodyTrackingRun>();
    auto* manager = platform::GameObject::Create("Origin")->AddComponent<ar::HumanBodyManager>();
    manager->session = run;
    int updates = 0;
    manager->humanBodiesChanged.Subscribe([&](const ar::HumanBodiesChanged& c) { updates += int(c.updated.size()); });
    run->recording();  // read (here: generated) before timing
    for (auto _ : state) {
        platform::Engine::Step();
        if (run->time() > 8) {  // before the person walks off: replay from the start
            state.PauseTiming();
            run->Reset();
            platform::Engine::Step();
            state.ResumeTiming();
        }
    }
    state.counters["updates_per_frame"] = benchmark::Counter(double(updates) / double(state.iterations()));
}
BENCHMARK(BM_BodyManagerStep);

void BM_TriggerStep(benchmark::State& state) {
    Quiet quiet;
    auto* plane = platform::GameObject::Create("Plane");
    auto* box = plane->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = {1.2f, 0.05f, 1.2f};
    for (float x : {-0.1f, 0.1f}) {
        auto* foot = platform::GameObject::Create("Foot");
        foot->transform().SetPosition({x, 0.03f, 0});
        foot->AddComponent<platform::SphereCollider>()->radius = 0.04f;
    }
    for (int i = 0; i < state.range(0); ++i) platform::GameObject::Create("Other");
    for (auto _ : state) platform::Triggers::Step();
    state.counters["contacts"] = platform::Triggers::contactCount();
}
BENCHMARK(BM_TriggerStep)->Arg(0)->Arg(1000);

}  // namespace
