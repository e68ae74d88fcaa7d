// Arbitrary host message texts into every receiver: each registered host method of each registered type is
// called with the fuzz text on the booted system, on the component of that type in the loaded scene ("Home"
// or "Character Setup"), or on a fresh one when the scene has none. The first byte picks the method, the
// second the scene; the rest is the text. A few frames then run what the call started. Nothing may crash.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "BootedSystem.h"
#include "platform/TypeRegistry.h"

namespace {

struct Receiver {
    const platform::TypeInfo* type;
    const platform::MethodInfo* method;
};

// Every (type, own method) pair, in a fixed order so that an input always picks the same one.
const std::vector<Receiver>& Receivers() {
    static const std::vector<Receiver> all = [] {
        std::vector<Receiver> out;
        for (const platform::TypeInfo* t : platform::TypeRegistry::All())
            for (const auto& m : t->methods) out.push_back({t, &m});
        std::sort(out.begin(), out.end(), [](const Receiver& a, const Receiver& b) {
            return std::make_pair(a.type->name, a.method->name) < std::make_pair(b.type->name, b.method->name);
        });
        return out;
    }();
    return all;
}

platform::Component* FindIn(platform::Scene* scene, const platform::TypeInfo& type) {
    if (!scene) return nullptr;
    for (const auto& root : scene->roots())
        for (auto* c : root->GetComponentsInChildren<platform::Component>(true))
            if (!c->IsDestroyed() && c->typeInfo() && c->typeInfo()->IsA(&type)) return c;
    return nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsys::System& sys = fuzzsys::Booted();
    const auto& receivers = Receivers();
    if (receivers.empty()) std::abort();
    if (size < 2) return 0;
    fuzzsys::EnsureScene((data[1] & 1) ? "Character Setup" : "Home");
    const Receiver& r = receivers[data[0] % receivers.size()];
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    platform::Component* target = FindIn(platform::SceneManager::GetActiveScene(), *r.type);
    if (!target) target = FindIn(platform::SceneManager::GetPermanentScene(), *r.type);
    platform::Ref<platform::GameObject> fresh;
    if (!target && r.type->create) {
        fresh = platform::GameObject::Create("Fuzz receiver");
        target = fresh->AddComponentOfType(*r.type);
    }
    if (target) {
        // The call may destroy its own object (a scene load, a Destroy); it stays alive until the call returns.
        auto keep = target->gameObject()->shared_from_this();
        platform::Engine::Guard("fuzz host message", [&] { r.method->call(*target, r.method->takesArgument ? text : ""); });
    }
    platform::Engine::StepFrames(3);
    if (auto* g = fresh.get()) platform::DestroyImmediate(g);
    fuzzsys::ForgetHostCalls();
    sys.http->ClearRequests();
    return 0;
}
