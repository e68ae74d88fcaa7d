#pragma once
// The JSON facade: typed records and free ordered maps, on nlohmann::ordered_json (members keep their order).
// A record type takes part through to_json/from_json: QFRAME_JSON_RECORD(Type, fields...) writes the fields
// in declaration order, and reads them by name, leaving a field without a member at its default and ignoring
// members without a field. Parse errors reach the caller as
// nlohmann::json::exception; a missing back end throws std::runtime_error("JSON helper is invalid.").
// Every text is parsed with a nesting limit (kMaxDepth): a deeper text is a parse error like any text that is
// not JSON, so no later recursive walk (printing, copying, typed reads) can run out of stack.
//
// Untyped use: a record type registered with RegisterType<T>(name) is an ObjectType, which the untyped
// reader ToObject(objectType, json) and the object serialisation (ObjectToBytes, ObjectFromBytes) work from.
// An untyped object is a std::any holding the record.
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "frame/StringMap.h"

// nlohmann's own macro of this version binds to nlohmann::json only (which sorts keys); this one serves both.
#define QFRAME_JSON_RECORD(Type, ...)                                                                          \
    template <class BasicJsonType, nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    inline void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t) {                         \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                                \
    }                                                                                                          \
    template <class BasicJsonType, nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    inline void from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                       \
        Type nlohmann_json_default_obj;                                                                        \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))                 \
    }

namespace QFrame {

using OrderedJson = nlohmann::ordered_json;

// A record type known by name: how to read one from JSON into a std::any and write one back.
struct ObjectType {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    std::function<std::any(const OrderedJson&)> read;
    std::function<OrderedJson(const std::any&)> write;
};

class Json {
public:
    class IJsonHelper {
    public:
        virtual ~IJsonHelper() = default;
        virtual std::string ToJson(const OrderedJson& value, bool prettyPrint) = 0;
        virtual OrderedJson Parse(const std::string& json) = 0;
        // The untyped read; by default the type's own reader over Parse.
        virtual std::any ToObject(const ObjectType& objectType, const std::string& json) {
            return objectType.read(Parse(json));
        }
    };

    static void SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper);

    // Registers T (which has to_json/from_json) under `name`; registering a type again replaces its entry.
    template <class T>
    static const ObjectType& RegisterType(const std::string& name) {
        ObjectType type;
        type.name = name;
        type.type = std::type_index(typeid(T));
        type.read = [](const OrderedJson& j) { return std::any(j.template get<T>()); };
        type.write = [](const std::any& obj) { return OrderedJson(std::any_cast<const T&>(obj)); };
        return AddType(std::move(type));
    }
    // Null when no type is registered under the name, or for the C++ type.
    static const ObjectType* FindType(const std::string& name);
    static const ObjectType* FindType(std::type_index type);
    // Throws std::invalid_argument when T is not registered.
    template <class T>
    static const ObjectType& TypeOf() {
        if (const ObjectType* t = FindType(std::type_index(typeid(T)))) return *t;
        throw std::invalid_argument(std::string("Object type is not registered: ") + typeid(T).name());
    }

    // Compact without spaces; or one member per line, two spaces per level, a space after ":".
    template <class T>
    static std::string ToJson(const T& obj, bool prettyPrint = false) {
        OrderedJson value = obj;
        return Helper().ToJson(value, prettyPrint);
    }
    template <class T>
    static T ToObject(const std::string& json) {
        return Parse(json).template get<T>();
    }
    static OrderedJson Parse(const std::string& json) {
        RequireDepthWithin(json);
        return Helper().Parse(json);
    }
    // The non-throwing parse: a discarded value (is_discarded()) for a text that is not JSON or nests too deep.
    static OrderedJson ParseOrDiscarded(const std::string& json);

    // Far above any real document (profiles, lists and replies nest three or four levels); the platform's limit.
    static constexpr int kMaxDepth = 64;
    // Whether no array or object of the text nests deeper than maxDepth (strings are skipped).
    static bool DepthWithin(const std::string& json, int maxDepth = kMaxDepth);

    // The untyped read: a record of the given type from the JSON text, held in the std::any. A type name that
    // is not registered throws std::invalid_argument; parse and member type errors are the back end's.
    static std::any ToObject(const ObjectType& objectType, const std::string& json);
    static std::any ToObject(const std::string& objectTypeName, const std::string& json);
    // The untyped write of a registered record; throws std::invalid_argument for an empty object or a type
    // that is not registered.
    static std::string ToJson(const std::any& obj, bool prettyPrint = false);

    // The object serialisation: a registered record as CBOR bytes of {"type": <type name>, "value": <record>},
    // and back. ObjectToBytes gives no bytes for an empty object or a type that is not registered;
    // ObjectFromBytes throws (nlohmann::json::exception for bad bytes, std::invalid_argument for a form or
    // type it does not know).
    static std::vector<std::uint8_t> ObjectToBytes(const std::any& obj);
    static std::any ObjectFromBytes(const std::vector<std::uint8_t>& bytes);

    // A JSON object read as a map of texts: string values unchanged, any other value as its JSON text.
    // Throws when the text is not JSON or not an object.
    static StringMap ToStringMap(const std::string& json);
    static StringMap StringMapOf(const OrderedJson& object);
    // The text a member value stands for in a free map.
    static std::string ValueText(const OrderedJson& value);

private:
    // Throws nlohmann::json::parse_error when the text nests deeper than kMaxDepth.
    static void RequireDepthWithin(const std::string& json);
    static IJsonHelper& Helper();
    static const ObjectType& AddType(ObjectType type);
    static const ObjectType& RequireType(const std::any& obj);
};

class JsonHelper : public Json::IJsonHelper {
public:
    std::string ToJson(const OrderedJson& value, bool prettyPrint) override;
    OrderedJson Parse(const std::string& json) override;
};

}  // namespace QFrame
