#pragma once
// The component registry: every component type registers its type name, its serializable fields and the
// methods that the host (host messages) and persistent event listeners may call by name.
//
//   TypeRegistry::Register<Home>("Home")
//       .Field("currentScene", &Home::currentScene)
//       .Method("SetLoadParam", &Home::SetLoadParam);     // void(const std::string&) or void()
//
// Field values are read from scene data (JSON) and copied when an object is instantiated. Supported field
// types: bool, integers, float, double, std::string, enums (integer or registered name), Vector2/3/4,
// Quaternion (x,y,z,w or Euler degrees as three numbers), Color, Color32, Rect, std::vector of any of these,
// Ref<GameObject>, Ref<Transform>, Ref<AnyComponent> ({"ref": id}), asset references
// (std::shared_ptr<A>, resolved by the asset resolver of the load, {"asset": "path"}), PersistentEvent.
// A reference that cannot be resolved is logged and left empty.
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/Event.h"
#include "platform/Log.h"
#include "platform/Object.h"

namespace platform {

using Json = nlohmann::ordered_json;

// What reading scene data needs: ids of the objects and components of this file, and the asset resolver.
struct LoadContext {
    std::unordered_map<int64_t, std::weak_ptr<GameObject>> objects;
    std::unordered_map<int64_t, std::weak_ptr<Component>> components;
    // Resolves {"asset": ...} for a field of asset type `type`; may be empty.
    std::function<std::shared_ptr<void>(const Json& value, std::type_index type)> assetResolver;
    std::string source;  // file or template name, for log lines
};

// What copying needs: the original object or component of the copied hierarchy mapped to its copy.
struct CloneContext {
    std::unordered_map<const GameObject*, GameObject*> objects;
    std::unordered_map<const Component*, Component*> components;
};

// ---- codecs for field types

template <class U, class Enable = void>
struct FieldCodec;  // no codec: the field cannot be registered

template <class E>
struct EnumNames {
    // Optional: names of an enum's values, for scene data that writes them as text.
    static std::vector<std::pair<std::string, E>>& Table() {
        static std::vector<std::pair<std::string, E>> t;
        return t;
    }
};

template <class U>
struct FieldCodec<U, std::enable_if_t<std::is_arithmetic_v<U> || std::is_same_v<U, std::string>>> {
    static void Read(U& v, const Json& j, LoadContext&) {
        if constexpr (std::is_same_v<U, bool>) {
            if (j.is_boolean()) v = j.get<bool>();
            else if (j.is_number()) v = j.get<double>() != 0;
        } else if constexpr (std::is_same_v<U, std::string>) {
            if (j.is_string()) v = j.get<std::string>();
            else if (!j.is_null()) v = j.dump();
        } else {
            if (j.is_number()) v = static_cast<U>(j.get<double>());
            else if (j.is_boolean()) v = j.get<bool>() ? 1 : 0;
        }
    }
    static Json Write(const U& v) { return v; }
    static void Copy(const U& src, U& dst, const CloneContext&) { dst = src; }
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static void Read(E& v, const Json& j, LoadContext& ctx) {
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int64_t>());
        } else if (j.is_string()) {
            for (auto& [name, value] : EnumNames<E>::Table())
                if (name == j.get<std::string>()) {
                    v = value;
                    return;
                }
            Log::Error("Scene data " + ctx.source + ": unknown enum value " + j.dump());
        }
    }
    static Json Write(const E& v) {
        for (auto& [name, value] : EnumNames<E>::Table())
            if (value == v) return name;
        return static_cast<int64_t>(v);
    }
    static void Copy(const E& src, E& dst, const CloneContext&) { dst = src; }
};

namespace detail {
inline float Num(const Json& j, size_t i, float def = 0) {
    return (j.is_array() && i < j.size() && j[i].is_number()) ? j[i].get<float>() : def;
}
}  // namespace detail

#define TAVIMO_PLAIN_CODEC(Type, ReadBody, WriteBody)                             \
    template <>                                                                   \
    struct FieldCodec<Type> {                                                     \
        static void Read(Type& v, const Json& j, LoadContext&) { ReadBody; }      \
        static Json Write(const Type& v) { return WriteBody; }                    \
        static void Copy(const Type& src, Type& dst, const CloneContext&) { dst = src; } \
    };

TAVIMO_PLAIN_CODEC(Vector2, (v = {detail::Num(j, 0), detail::Num(j, 1)}), (Json::array({v.x, v.y})))
TAVIMO_PLAIN_CODEC(Vector3, (v = {detail::Num(j, 0), detail::Num(j, 1), detail::Num(j, 2)}), (Json::array({v.x, v.y, v.z})))
TAVIMO_PLAIN_CODEC(Vector4, (v = {detail::Num(j, 0), detail::Num(j, 1), detail::Num(j, 2), detail::Num(j, 3)}),
                   (Json::array({v.x, v.y, v.z, v.w})))
TAVIMO_PLAIN_CODEC(Quaternion,
                   (v = (j.is_array() && j.size() == 3) ? Quaternion::Euler(detail::Num(j, 0), detail::Num(j, 1), detail::Num(j, 2))
                                                         : Quaternion{detail::Num(j, 0), detail::Num(j, 1), detail::Num(j, 2), detail::Num(j, 3, 1)}),
                   (Json::array({v.x, v.y, v.z, v.w})))
TAVIMO_PLAIN_CODEC(Color, (v = {detail::Num(j, 0), detail::Num(j, 1), detail::Num(j, 2), detail::Num(j, 3, 1)}),
                   (Json::array({v.r, v.g, v.b, v.a})))
TAVIMO_PLAIN_CODEC(Color32,
                   (v = {static_cast<uint8_t>(detail::Num(j, 0)), static_cast<uint8_t>(detail::Num(j, 1)),
                         static_cast<uint8_t>(detail::Num(j, 2)), static_cast<uint8_t>(detail::Num(j, 3, 255))}),
                   (Json::array({v.r, v.g, v.b, v.a})))
TAVIMO_PLAIN_CODEC(Rect, (v = {detail::Num(j, 0), detail::Num(j, 1), detail::Num(j, 2), detail::Num(j, 3)}),
                   (Json::array({v.x, v.y, v.width, v.height})))
#undef TAVIMO_PLAIN_CODEC

template <class U>
struct FieldCodec<std::vector<U>> {
    static void Read(std::vector<U>& v, const Json& j, LoadContext& ctx) {
        v.clear();
        if (!j.is_array()) return;
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) FieldCodec<U>::Read(v[i], j[i], ctx);
    }
    static Json Write(const std::vector<U>& v) {
        Json a = Json::array();
        for (auto& e : v) a.push_back(FieldCodec<U>::Write(e));
        return a;
    }
    static void Copy(const std::vector<U>& src, std::vector<U>& dst, const CloneContext& ctx) {
        dst.clear();
        dst.resize(src.size());
        for (size_t i = 0; i < src.size(); ++i) FieldCodec<U>::Copy(src[i], dst[i], ctx);
    }
};

namespace detail {
// Resolves {"ref": id} to an object or a component of the file being read.
std::shared_ptr<GameObject> ResolveObject(const Json& j, LoadContext& ctx);
std::shared_ptr<Component> ResolveComponent(const Json& j, LoadContext& ctx);
std::string DescribeObject(const GameObject* g);
}  // namespace detail

template <>
struct FieldCodec<Ref<GameObject>> {
    static void Read(Ref<GameObject>& v, const Json& j, LoadContext& ctx);
    static Json Write(const Ref<GameObject>& v);
    static void Copy(const Ref<GameObject>& src, Ref<GameObject>& dst, const CloneContext& ctx) {
        GameObject* g = src.get();
        auto it = ctx.objects.find(g);
        dst = it != ctx.objects.end() ? Ref<GameObject>(it->second) : src;
    }
};

template <class C>
struct FieldCodec<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static void Read(Ref<C>& v, const Json& j, LoadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (auto comp = detail::ResolveComponent(j, ctx)) {
            if (auto* t = dynamic_cast<C*>(comp.get())) v = t;
            else Log::Error("Scene data " + ctx.source + ": reference " + j.dump() + " has the wrong type");
            return;
        }
        if (auto obj = detail::ResolveObject(j, ctx)) {
            if (auto* t = obj->template GetComponent<C>()) v = t;
            else Log::Error("Scene data " + ctx.source + ": object of reference " + j.dump() + " lacks the component");
            return;
        }
        Log::Error("Scene data " + ctx.source + ": unresolved reference " + j.dump());
    }
    static Json Write(const Ref<C>& v) {
        if (!v) return nullptr;
        return Json{{"object", detail::DescribeObject(v->gameObject())}};
    }
    static void Copy(const Ref<C>& src, Ref<C>& dst, const CloneContext& ctx) {
        C* c = src.get();
        auto it = ctx.components.find(c);
        dst = it != ctx.components.end() ? Ref<C>(static_cast<C*>(it->second)) : src;
    }
};

// Asset references: any shared_ptr to a type that is neither a component nor an object.
template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<!std::is_base_of_v<Component, A> && !std::is_same_v<A, GameObject>>> {
    static void Read(std::shared_ptr<A>& v, const Json& j, LoadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (!ctx.assetResolver) {
            Log::Error("Scene data " + ctx.source + ": no asset loader for " + j.dump());
            return;
        }
        v = std::static_pointer_cast<A>(ctx.assetResolver(j, std::type_index(typeid(A))));
        if (!v) Log::Error("Scene data " + ctx.source + ": unresolved asset " + j.dump());
    }
    // A named asset reads {"asset": "<its name>"}, so a scene print tells which mesh or texture is on.
    static Json Write(const std::shared_ptr<A>& v) {
        if (!v) return Json(nullptr);
        if constexpr (requires { { v->name } -> std::convertible_to<std::string>; }) {
            if (!v->name.empty()) return Json{{"asset", std::string(v->name)}};
        }
        return Json("asset");
    }
    static void Copy(const std::shared_ptr<A>& src, std::shared_ptr<A>& dst, const CloneContext&) { dst = src; }
};

// Templates held by a field (an object template to copy later): {"asset": "path"} through the resolver.
template <>
struct FieldCodec<std::shared_ptr<GameObject>> {
    static void Read(std::shared_ptr<GameObject>& v, const Json& j, LoadContext& ctx);
    static Json Write(const std::shared_ptr<GameObject>& v) { return v ? Json(v->name()) : Json(nullptr); }
    static void Copy(const std::shared_ptr<GameObject>& src, std::shared_ptr<GameObject>& dst, const CloneContext&) { dst = src; }
};

// ---- persistent events: listener lists bound to a target and a method name in scene data

class PersistentEvent {
public:
    struct Call {
        Ref<Component> target;
        std::string method;
        std::string argument;
    };
    std::vector<Call> calls;      // from scene data
    Event<> runtime;              // added in code

    void AddListener(std::function<void()> fn) { runtime.Subscribe(std::move(fn)); }
    void RemoveAllListeners() { runtime.Clear(); }
    // Calls every persistent call (a missing target or method is logged), then every runtime listener.
    void Invoke() const;
    // Calls each persistent call; a call without a fixed argument gets `dynamicArgument`.
    static void InvokeCalls(const std::vector<Call>& calls, const std::string& dynamicArgument);
};

template <>
struct FieldCodec<PersistentEvent> {
    static void Read(PersistentEvent& v, const Json& j, LoadContext& ctx);
    static Json Write(const PersistentEvent& v);
    static void Copy(const PersistentEvent& src, PersistentEvent& dst, const CloneContext& ctx);
};

// ---- type information

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const Json&, LoadContext&)> read;
    std::function<Json(const Component&)> write;
    std::function<void(const Component&, Component&, const CloneContext&)> copy;
};

struct MethodInfo {
    std::string name;
    bool takesArgument = false;
    std::function<void(Component&, const std::string&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    const TypeInfo* base = nullptr;
    std::function<std::shared_ptr<Component>()> create;  // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;

    const MethodInfo* FindMethod(const std::string& method) const;
    // Base fields first, then this type's, in registration order.
    void ForEachField(const std::function<void(const FieldInfo&)>& fn) const;
    bool IsA(const TypeInfo* other) const;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // `member` may belong to T or to one of its bases (for example the `permanent` flag of a singleton base).
    template <class U, class C>
    TypeBuilder& Field(const std::string& name, U C::*member) {
        static_assert(std::is_base_of_v<C, T>, "the field must belong to the registered type or a base");
        FieldInfo f;
        f.name = name;
        f.read = [member](Component& c, const Json& j, LoadContext& ctx) {
            FieldCodec<U>::Read(static_cast<T&>(c).*member, j, ctx);
        };
        f.write = [member](const Component& c) { return FieldCodec<U>::Write(static_cast<const T&>(c).*member); };
        f.copy = [member](const Component& src, Component& dst, const CloneContext& ctx) {
            FieldCodec<U>::Copy(static_cast<const T&>(src).*member, static_cast<T&>(dst).*member, ctx);
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeBuilder& Method(const std::string& name, void (T::*fn)(const std::string&)) {
        info_.methods.push_back({name, true, [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); }});
        return *this;
    }
    TypeBuilder& Method(const std::string& name, void (T::*fn)(std::string)) {
        info_.methods.push_back({name, true, [fn](Component& c, const std::string& a) { (static_cast<T&>(c).*fn)(a); }});
        return *this;
    }
    TypeBuilder& Method(const std::string& name, void (T::*fn)()) {
        info_.methods.push_back({name, false, [fn](Component& c, const std::string&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    // Any other callable: fn(T&, const std::string& argument).
    TypeBuilder& Method(const std::string& name, std::function<void(T&, const std::string&)> fn) {
        info_.methods.push_back({name, true, [fn](Component& c, const std::string& a) { fn(static_cast<T&>(c), a); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    // Registers T (derived from Base, which must be registered first unless it is Component).
    // Registering a name again replaces the entry.
    template <class T, class Base = Component>
    static TypeBuilder<T> Register(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>, "only components are registered");
        TypeInfo& info = Add(name, std::type_index(typeid(T)));
        if constexpr (!std::is_same_v<Base, Component>) info.base = Of(std::type_index(typeid(Base)));
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
        return TypeBuilder<T>(info);
    }
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Of(std::type_index type);
    template <class T>
    static const TypeInfo* Of() {
        return Of(std::type_index(typeid(T)));
    }
    static std::vector<const TypeInfo*> All();

private:
    static TypeInfo& Add(const std::string& name, std::type_index type);
};

// Registers the platform's own component types (Transform and the rest); called by Engine::Boot.
void RegisterPlatformTypes();

}  // namespace platform
