#pragma once
// The JSON facade: typed records and free ordered maps, on nlohmann::ordered_json (members keep their order).
// A record type takes part through to_json/from_json: QFRAME_JSON_RECORD(Type, fields...) writes the fields
// in declaration order, and reads them by name, leaving a field without a member at its default and ignoring
// members without a field. Parse errors reach the caller as
// nlohmann::json::exception; a missing back end throws std::runtime_error("JSON helper is invalid.").
#include <memory>
#include <stdexcept>
#include <string>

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

class Json {
public:
    class IJsonHelper {
    public:
        virtual ~IJsonHelper() = default;
        virtual std::string ToJson(const OrderedJson& value, bool prettyPrint) = 0;
        virtual OrderedJson Parse(const std::string& json) = 0;
    };

    static void SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper);

    // Compact without spaces; or one member per line, two spaces per level, a space after ":".
    template <class T>
    static std::string ToJson(const T& obj, bool prettyPrint = false) {
        OrderedJson value = obj;
        return Helper().ToJson(value, prettyPrint);
    }
    template <class T>
    static T ToObject(const std::string& json) {
        return Helper().Parse(json).template get<T>();
    }
    static OrderedJson Parse(const std::string& json) { return Helper().Parse(json); }

    // A JSON object read as a map of texts: string values unchanged, any other value as its JSON text.
    // Throws when the text is not JSON or not an object.
    static StringMap ToStringMap(const std::string& json);
    static StringMap StringMapOf(const OrderedJson& object);
    // The text a member value stands for in a free map.
    static std::string ValueText(const OrderedJson& value);

private:
    static IJsonHelper& Helper();
};

class JsonHelper : public Json::IJsonHelper {
public:
    std::string ToJson(const OrderedJson& value, bool prettyPrint) override;
    OrderedJson Parse(const std::string& json) override;
};

}  // namespace QFrame
