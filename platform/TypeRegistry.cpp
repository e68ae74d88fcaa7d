/*
 * Keeps one table of component types, searchable by name or by C++ type, and turns references and
 * event listeners found in scene data into live objects. Add creates or resets an entry, and the
 * lookups hand out pointers into the table; FindMethod, ForEachField and IsA then follow the base
 * links between entries. Reading a reference relies on id maps in the LoadContext that must be
 * filled beforehand. Copying an event works from a similar map of originals to copies. A
 * persistent event stores a method name, which is looked up through the target's type info when
 * the event fires.
 */
#include "platform/TypeRegistry.h"

#include "platform/physics/Collider.h"

#include <mutex>

#include "platform/Engine.h"
#include "platform/Resources.h"
#include "platform/SceneData.h"
#include "platform/anim2d/SkeletonAnimation2D.h"
#include "platform/ar/ArSession.h"
#include "platform/assets/AssetLayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/Camera.h"
#include "platform/ui/Ui.h"

namespace platform {
namespace {

// byName owns the entries and byType points at them. Holding them by unique_ptr keeps their
// addresses fixed while the map grows, which base links and TypeBuilder references rely on.
struct Registry {
    std::map<std::string, std::unique_ptr<TypeInfo>> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
};
Registry& R() {
    static Registry r;
    return r;
}

}  // namespace

TypeInfo& TypeRegistry::Add(const std::string& name, std::type_index type) {
    auto& r = R();
    auto& slot = r.byName[name];
    if (slot) {
        // The old type key must go before the reset, which overwrites slot->type. The entry is
        // cleared in place, so base pointers held by derived types stay valid and fields are not
        // listed twice.
        r.byType.erase(slot->type);
        *slot = TypeInfo{};
    } else {
        slot = std::make_unique<TypeInfo>();
    }
    slot->name = name;
    slot->type = type;
    // A type registered under two names is found by both, but Of returns the entry registered
    // last.
    r.byType[type] = slot.get();
    return *slot;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto& r = R();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second.get();
}

// Null for an unregistered type. Register stores this result as the base, so registering a derived
// type too early leaves its chain without the base's fields and methods.
const TypeInfo* TypeRegistry::Of(std::type_index type) {
    auto& r = R();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, info] : R().byName) out.push_back(info.get());
    return out;
}

// Searches from the type towards its bases, so a derived method hides a base method of the same
// name. Within one type the first registered wins.
const MethodInfo* TypeInfo::FindMethod(const std::string& method) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& m : t->methods)
            if (m.name == method) return &m;
    return nullptr;
}

void TypeInfo::ForEachField(const std::function<void(const FieldInfo&)>& fn) const {
    if (base) base->ForEachField(fn);
    for (auto& f : fields) fn(f);
}

// Compares entry addresses, not names. A type is its own kind, and a null `other` gives false.
bool TypeInfo::IsA(const TypeInfo* other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == other) return true;
    return false;
}

void RegisterPlatformTypes() {
    TypeRegistry::Register<Transform>("Transform");
    RegisterAssetLayer();
    RegisterRenderTypes();
    RegisterPhysicsTypes();
    ui::RegisterUiTypes();
    ar::RegisterArTypes();
    RegisterAudioTypes();
    anim2d::RegisterAnim2dTypes();
}

// ---- references

namespace detail {

// {"ref": 7} and a bare 7 both give 7. Other shapes, such as "7" or 7.5, give -1, which stands for
// no id.
static int64_t RefId(const Json& j) {
    if (j.is_object() && j.contains("ref") && j["ref"].is_number_integer()) return j["ref"].get<int64_t>();
    if (j.is_number_integer()) return j.get<int64_t>();
    return -1;
}

// Null when the id is missing or unknown, and also when the object has died since, as the context
// holds weak pointers.
std::shared_ptr<GameObject> ResolveObject(const Json& j, LoadContext& ctx) {
    auto it = ctx.objects.find(RefId(j));
    return it == ctx.objects.end() ? nullptr : it->second.lock();
}

std::shared_ptr<Component> ResolveComponent(const Json& j, LoadContext& ctx) {
    auto it = ctx.components.find(RefId(j));
    return it == ctx.components.end() ? nullptr : it->second.lock();
}

// Prepends parents up to the root: a Button in a Panel in a Canvas gives "Canvas/Panel/Button".
std::string DescribeObject(const GameObject* g) {
    if (!g) return "";
    std::string path = g->name();
    for (Transform* p = g->transform().parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

}  // namespace detail

void FieldCodec<Ref<GameObject>>::Read(Ref<GameObject>& v, const Json& j, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (auto obj = detail::ResolveObject(j, ctx)) {
        v = obj.get();
        return;
    }
    // The id may also name a component; the field then gets the object that owns it.
    if (auto comp = detail::ResolveComponent(j, ctx)) {
        v = comp->gameObject();
        return;
    }
    Log::Error("Scene data " + ctx.source + ": unresolved object reference " + j.dump());
}

// Writes a hierarchy path for printing. Read expects an id and does not resolve this form.
Json FieldCodec<Ref<GameObject>>::Write(const Ref<GameObject>& v) {
    if (!v) return nullptr;
    return Json{{"object", detail::DescribeObject(v.get())}};
}

void FieldCodec<std::shared_ptr<GameObject>>::Read(std::shared_ptr<GameObject>& v, const Json& j, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    // The cast is unchecked, so the resolver must return a GameObject when asked for that type.
    if (ctx.assetResolver) v = std::static_pointer_cast<GameObject>(ctx.assetResolver(j, std::type_index(typeid(GameObject))));
    if (!v) Log::Error("Scene data " + ctx.source + ": unresolved template " + j.dump());
}

// ---- persistent events

void PersistentEvent::InvokeCalls(const std::vector<Call>& calls, const std::string& dynamicArgument) {
    // Iterates over a copy, because a listener may change the event's own list while it runs.
    auto snapshot = calls;
    for (auto& call : snapshot) {
        Component* target = call.target.get();
        if (!target) {
            Log::Error("Event listener " + call.method + ": its target is missing");
            continue;
        }
        const TypeInfo* t = target->typeInfo();
        const MethodInfo* m = t ? t->FindMethod(call.method) : nullptr;
        if (!m) {
            Log::Error("Event listener: " + target->typeName() + " has no method " + call.method);
            continue;
        }
        // A fixed argument wins over the dynamic one, and an empty one counts as not set.
        const std::string& arg = call.argument.empty() ? dynamicArgument : call.argument;
        Engine::Guard(("Event listener " + call.method).c_str(), [&] { m->call(*target, m->takesArgument ? arg : std::string()); });
    }
}

void PersistentEvent::Invoke() const {
    InvokeCalls(calls, "");
    runtime.Invoke();
}

void FieldCodec<PersistentEvent>::Read(PersistentEvent& v, const Json& j, LoadContext& ctx) {
    v.calls.clear();
    // Takes either {"calls": [...]} or a bare array. Runtime listeners are left alone.
    const Json& list = j.is_object() && j.contains("calls") ? j["calls"] : j;
    if (!list.is_array()) return;
    for (auto& item : list) {
        if (!item.is_object()) continue;
        PersistentEvent::Call call;
        call.method = item.value("method", "");
        call.argument = item.contains("argument") && item["argument"].is_string() ? item["argument"].get<std::string>() : "";
        if (item.contains("target")) {
            if (auto comp = detail::ResolveComponent(item["target"], ctx)) call.target = comp.get();
            else if (auto obj = detail::ResolveObject(item["target"], ctx)) {
                // An object target: the first component that has the method.
                for (auto& c : obj->components())
                    if (c->typeInfo() && c->typeInfo()->FindMethod(call.method)) {
                        call.target = c.get();
                        break;
                    }
            }
        }
        if (!call.target) Log::Error("Scene data " + ctx.source + ": event listener " + call.method + " has no target");
        // A call without a target is kept, so InvokeCalls reports it whenever the event fires.
        v.calls.push_back(std::move(call));
    }
}

Json FieldCodec<PersistentEvent>::Write(const PersistentEvent& v) {
    Json a = Json::array();
    for (auto& c : v.calls)
        a.push_back({{"target", c.target ? detail::DescribeObject(c.target->gameObject()) : ""}, {"method", c.method}});
    return a;
}

// A listener aimed inside the copied hierarchy is redirected to the copy; one aimed outside keeps
// its original target.
void FieldCodec<PersistentEvent>::Copy(const PersistentEvent& src, PersistentEvent& dst, const CloneContext& ctx) {
    dst.calls.clear();
    for (auto& c : src.calls) {
        PersistentEvent::Call n = c;
        auto it = ctx.components.find(c.target.get());
        if (it != ctx.components.end()) n.target = it->second;
        dst.calls.push_back(std::move(n));
    }
}

}  // namespace platform
