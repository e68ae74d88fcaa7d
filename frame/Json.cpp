/*
 * Converts records to and from JSON text or CBOR bytes through a table of registered types and a
 * replaceable helper. Text passes the depth check first, then goes to the current helper, and a
 * type's read function turns the parsed value into a record; writing runs the other way, from the
 * type's write function to the helper. The helper and the type table are function-local statics,
 * so they exist from their first use, even during static initialisation.
 */
#include "frame/Json.h"

#include "platform/JsonLimit.h"

namespace QFrame {
namespace {

std::shared_ptr<Json::IJsonHelper>& Current() {
    static std::shared_ptr<Json::IJsonHelper> helper = std::make_shared<JsonHelper>();
    return helper;
}

// Entries are never removed, so the pointers handed out stay valid.
struct TypeTable {
    // Held by pointer, so growing the vector moves the pointers and leaves the ObjectType objects
    // where they are.
    std::vector<std::unique_ptr<ObjectType>> entries;
};

TypeTable& Types() {
    static TypeTable table;
    return table;
}

}  // namespace

// A match on either the C++ type or the name overwrites the entry in place, so a pointer handed
// out earlier sees the new name, reader and writer.
const ObjectType& Json::AddType(ObjectType type) {
    auto& entries = Types().entries;
    for (auto& entry : entries)
        if (entry->type == type.type || entry->name == type.name) {
            *entry = std::move(type);
            return *entry;
        }
    entries.push_back(std::make_unique<ObjectType>(std::move(type)));
    return *entries.back();
}

const ObjectType* Json::FindType(const std::string& name) {
    for (auto& entry : Types().entries)
        if (entry->name == name) return entry.get();
    return nullptr;
}

const ObjectType* Json::FindType(std::type_index type) {
    for (auto& entry : Types().entries)
        if (entry->type == type) return entry.get();
    return nullptr;
}

const ObjectType& Json::RequireType(const std::any& obj) {
    if (!obj.has_value()) throw std::invalid_argument("Object is empty.");
    const ObjectType* type = FindType(std::type_index(obj.type()));
    if (!type) throw std::invalid_argument(std::string("Object type is not registered: ") + obj.type().name());
    return *type;
}

bool Json::DepthWithin(const std::string& json, int maxDepth) { return platform::JsonDepthWithin(json, maxDepth); }

void Json::RequireDepthWithin(const std::string& json) {
    // Thrown as the library's own parse error, so a caller that catches nlohmann::json::exception
    // handles deep text and bad syntax alike.
    if (!DepthWithin(json))
        throw nlohmann::json::parse_error::create(
            101, 0, "JSON text nested deeper than " + std::to_string(kMaxDepth) + " levels", nullptr);
}

OrderedJson Json::ParseOrDiscarded(const std::string& json) {
    if (!DepthWithin(json)) return OrderedJson(nlohmann::json::value_t::discarded);
    try {
        return Helper().Parse(json);
    } catch (const nlohmann::json::exception&) {
        return OrderedJson(nlohmann::json::value_t::discarded);
    }
}

std::any Json::ToObject(const ObjectType& objectType, const std::string& json) {
    RequireDepthWithin(json);
    return Helper().ToObject(objectType, json);
}

std::any Json::ToObject(const std::string& objectTypeName, const std::string& json) {
    const ObjectType* type = FindType(objectTypeName);
    // Checked before the text is looked at, so an unknown name is reported even when the JSON is
    // bad too.
    if (!type) throw std::invalid_argument("Object type is not registered: " + objectTypeName);
    return ToObject(*type, json);
}

std::string Json::ToJson(const std::any& obj, bool prettyPrint) {
    return Helper().ToJson(RequireType(obj).write(obj), prettyPrint);
}

std::vector<std::uint8_t> Json::ObjectToBytes(const std::any& obj) {
    if (!obj.has_value()) return {};
    const ObjectType* type = FindType(std::type_index(obj.type()));
    // Uses FindType rather than RequireType, which would throw here instead of giving no bytes.
    if (!type) return {};
    OrderedJson form;
    form["type"] = type->name;
    form["value"] = type->write(obj);
    return OrderedJson::to_cbor(form);
}

std::any Json::ObjectFromBytes(const std::vector<std::uint8_t>& bytes) {
    OrderedJson form = OrderedJson::from_cbor(bytes);
    // from_cbor has already thrown on malformed bytes; this catches valid CBOR of another shape,
    // such as a plain array.
    if (!form.is_object() || !form.contains("type") || !form["type"].is_string() || !form.contains("value"))
        throw std::invalid_argument("Bytes are not a serialised object.");
    const std::string name = form["type"].get<std::string>();
    const ObjectType* type = FindType(name);
    if (!type) throw std::invalid_argument("Object type is not registered: " + name);
    return type->read(form["value"]);
}

// Null is accepted here; the error comes at the next use, from Helper.
void Json::SetJsonHelper(std::shared_ptr<IJsonHelper> jsonHelper) { Current() = std::move(jsonHelper); }

Json::IJsonHelper& Json::Helper() {
    auto& helper = Current();
    if (!helper) throw std::runtime_error("JSON helper is invalid.");
    return *helper;
}

// A string "a" gives a without quotes, 12 gives 12, [1, 2] gives [1,2], and null gives the empty
// text, the same as an empty string.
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
    // An indent of -1 puts everything on one line. The replace handler writes a replacement
    // character for invalid UTF-8, where the default would throw.
    return value.dump(prettyPrint ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Has no depth check of its own: the Json methods check the text before calling the helper.
OrderedJson JsonHelper::Parse(const std::string& json) { return OrderedJson::parse(json); }

}  // namespace QFrame
