#include "frame/Json.h"

namespace QFrame {
namespace {

std::shared_ptr<Json::IJsonHelper>& Current() {
    static std::shared_ptr<Json::IJsonHelper> helper = std::make_shared<JsonHelper>();
    return helper;
}

}  // namespace

void Json::SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper) { Current() = std::move(jsonHelper); }

Json::IJsonHelper& Json::Helper() {
    auto& helper = Current();
    if (!helper) throw std::runtime_error("JSON helper is invalid.");
    return *helper;
}

std::string Json::ValueText(const OrderedJson& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_null()) return "";
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

StringMap Json::StringMapOf(const OrderedJson& object) {
    if (!object.is_object()) throw std::invalid_argument("JSON text is not an object");
    StringMap map;
    for (auto it = object.begin(); it != object.end(); ++it) map[it.key()] = ValueText(it.value());
    return map;
}

StringMap Json::ToStringMap(const std::string& json) { return StringMapOf(Parse(json)); }

std::string JsonHelper::ToJson(const OrderedJson& value, bool prettyPrint) {
    return value.dump(prettyPrint ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

OrderedJson JsonHelper::Parse(const std::string& json) { return OrderedJson::parse(json); }

}  // namespace QFrame
