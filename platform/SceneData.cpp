/*
 * Builds object hierarchies from JSON and prints live ones back as text. Building takes two passes
 * over one LoadContext: the first creates objects and components, records their ids and queues
 * their field data, and the second reads the fields once every id is known. Instantiate then
 * places the finished roots in a scene or under a parent, while BuildTemplate hands them back
 * unplaced. The Describe functions walk the other way, from scenes down to single fields.
 */
#include "platform/SceneData.h"

#include <fstream>
#include <sstream>

#include "platform/EngineState.h"
#include "platform/Resources.h"

namespace platform {
namespace {

// Field data waiting for the second pass. `fields` points into the caller's JSON, which must stay
// alive and unchanged until ReadFields is done.
struct PendingFields {
    std::shared_ptr<Component> component;
    const Json* fields;
};

// Returned by reference so that SetAssetResolver can replace the stored function. The default
// accepts either a path string or an object such as {"asset": "Prefabs/LogViewer"}, and gives null
// for anything else or an empty path.
SceneData::AssetResolver& Resolver() {
    static SceneData::AssetResolver r = [](const Json& value, std::type_index type) -> std::shared_ptr<void> {
        std::string path;
        if (value.is_string()) path = value.get<std::string>();
        else if (value.is_object() && value.contains("asset") && value["asset"].is_string()) path = value["asset"].get<std::string>();
        if (path.empty()) return nullptr;
        if (type == std::type_index(typeid(GameObject))) return Resources::LoadTemplate(path);
        return Resources::LoadOfType(type, path);
    };
    return r;
}

float Num(const Json& j, size_t i, float def) { return detail::Num(j, i, def); }

// Builds one node and its subtree depth first. Returns null only for a node that is not a JSON
// object; an unknown component type is logged and skipped, and the rest of the object is still
// built.
std::shared_ptr<GameObject> BuildObject(const Json& node, LoadContext& ctx, std::vector<PendingFields>& pending) {
    if (!node.is_object()) {
        Log::Error("Scene data " + ctx.source + ": an object entry is not a JSON object");
        return nullptr;
    }
    auto g = LifecycleAccess::NewObject(node.value("name", std::string("GameObject")));
    if (node.contains("layer") && node["layer"].is_number_integer()) g->SetLayer(node["layer"].get<int>());
    if (node.contains("tag") && node["tag"].is_string()) g->SetTag(node["tag"].get<std::string>());
    if (node.contains("id") && node["id"].is_number_integer()) ctx.objects[node["id"].get<int64_t>()] = g;
    Transform& t = g->transform();
    if (auto it = node.find("position"); it != node.end()) t.SetLocalPosition({Num(*it, 0, 0), Num(*it, 1, 0), Num(*it, 2, 0)});
    // Goes through the field codec, so a node's rotation accepts the same notations as a
    // Quaternion field. The codec's signature needs a context, and an empty one serves.
    if (auto it = node.find("rotation"); it != node.end()) {
        Quaternion q;
        LoadContext dummy;
        FieldCodec<Quaternion>::Read(q, *it, dummy);
        t.SetLocalRotation(q);
    }
    // Axes fall back to 1 here, where position falls back to 0, in line with a Transform's own
    // defaults.
    if (auto it = node.find("scale"); it != node.end()) t.SetLocalScale({Num(*it, 0, 1), Num(*it, 1, 1), Num(*it, 2, 1)});
    if (auto it = node.find("components"); it != node.end() && it->is_array()) {
        for (auto& cj : *it) {
            if (!cj.is_object()) continue;
            std::string type = cj.value("type", std::string());
            // The object already has its Transform, so this entry only makes it reachable by id.
            // Its "fields" are not read; placement comes from the node's position, rotation and
            // scale.
            if (type == "Transform") {
                if (cj.contains("id") && cj["id"].is_number_integer()) ctx.components[cj["id"].get<int64_t>()] = t.weak_from_this();
                continue;
            }
            const TypeInfo* info = TypeRegistry::Find(type);
            if (!info || !info->create) {
                Log::Error("Scene data " + ctx.source + ": unknown component type '" + type + "' on " + g->name());
                continue;
            }
            auto c = info->create();
            // Set before attaching, so the component is never attached with the wrong enabled
            // state.
            if (cj.contains("enabled") && cj["enabled"].is_boolean()) LifecycleAccess::Enabled(*c) = cj["enabled"].get<bool>();
            if (cj.contains("id") && cj["id"].is_number_integer()) ctx.components[cj["id"].get<int64_t>()] = c;
            if (auto f = cj.find("fields"); f != cj.end() && f->is_object()) pending.push_back({c, &*f});
            LifecycleAccess::AttachComponent(*g, c, false);
        }
    }
    if (auto it = node.find("children"); it != node.end() && it->is_array()) {
        for (auto& child : *it) {
            auto c = BuildObject(child, ctx, pending);
            if (!c) continue;
            LifecycleAccess::Link(*g, c);
        }
    }
    if (node.contains("active") && node["active"].is_boolean()) LifecycleAccess::SetActiveSelf(*g, node["active"].get<bool>());
    return g;
}

// Must run after every root is built, since a field may refer to an object that comes later in the
// data. A key with no matching field is logged, and the remaining keys are still read.
void ReadFields(std::vector<PendingFields>& pending, LoadContext& ctx) {
    for (auto& p : pending) {
        const TypeInfo* info = p.component->typeInfo();
        std::map<std::string, const FieldInfo*> byName;
        // Keeps addresses, so ForEachField has to pass references that outlive the callback. If
        // two fields share a name, the one visited last is used.
        info->ForEachField([&](const FieldInfo& f) { byName[f.name] = &f; });
        for (auto item : p.fields->items()) {
            const std::string key = item.key();
            const Json& value = item.value();
            auto it = byName.find(key);
            if (it == byName.end()) {
                Log::Warning("Scene data " + ctx.source + ": " + info->name + " has no field '" + key + "'");
                continue;
            }
            Engine::Guard("reading a field", [&] { it->second->read(*p.component, value, ctx); });
        }
    }
}

// Accepts {"objects": [...]} or a bare array. The context is local, so ids are resolved within one
// call and the same data can be built repeatedly without its copies mixing.
std::vector<std::shared_ptr<GameObject>> BuildAll(const Json& data, const std::string& source) {
    std::vector<std::shared_ptr<GameObject>> roots;
    const Json* objects = nullptr;
    if (data.is_object() && data.contains("objects")) objects = &data["objects"];
    else if (data.is_array()) objects = &data;
    if (!objects || !objects->is_array()) {
        Log::Error("Scene data " + source + ": no \"objects\" list");
        return roots;
    }
    LoadContext ctx;
    ctx.source = source;
    ctx.assetResolver = Resolver();
    std::vector<PendingFields> pending;
    for (auto& node : *objects)
        if (auto g = BuildObject(node, ctx, pending)) roots.push_back(g);
    ReadFields(pending, ctx);
    return roots;
}

}  // namespace

void SceneData::SetAssetResolver(AssetResolver resolver) { Resolver() = std::move(resolver); }
const SceneData::AssetResolver& SceneData::assetResolver() { return Resolver(); }

std::vector<GameObject*> SceneData::Instantiate(const Json& data, Transform* parent, const std::string& source) {
    std::vector<GameObject*> out;
    // All fields of all roots are read before the first root is placed, so a component woken by
    // placement finds its data filled in. The temporary vector's references end with the loop; the
    // returned raw pointers own nothing.
    for (auto& root : BuildAll(data, source)) {
        out.push_back(root.get());
        LifecycleAccess::Place(root, parent, nullptr);
    }
    return out;
}

std::shared_ptr<GameObject> SceneData::BuildTemplate(const Json& data, const std::string& source) {
    auto roots = BuildAll(data, source);
    if (roots.empty()) return nullptr;
    // A single root is the template itself. Several are gathered under a new object named after
    // `source`, so two roots at "Prefabs/A" become two children of an object called "Prefabs/A".
    if (roots.size() == 1) return roots[0];
    auto holder = LifecycleAccess::NewObject(source);
    for (auto& r : roots) {
        LifecycleAccess::Link(*holder, r);
    }
    return holder;
}

std::shared_ptr<Json> SceneData::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Error("Scene data: cannot open " + path);
        return nullptr;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // With exceptions turned off, a syntax error comes back as a discarded value. Valid JSON of
    // the wrong shape passes here and is rejected in BuildAll.
    auto j = std::make_shared<Json>(Json::parse(ss.str(), nullptr, false));
    if (j->is_discarded()) {
        Log::Error("Scene data: " + path + " is not valid JSON");
        return nullptr;
    }
    return j;
}

static std::string FieldsText(const Component& c) {
    std::string out;
    if (auto* info = c.typeInfo())
        info->ForEachField([&](const FieldInfo& f) {
            std::string v = f.write(c).dump();
            // Caps a value at 120 characters: one of 121 keeps its first 117 plus the dots, while
            // one of exactly 120 is left whole.
            if (v.size() > 120) v = v.substr(0, 117) + "...";
            out += (out.empty() ? "" : ", ") + f.name + "=" + v;
        });
    return out;
}

// Writes one line for the object, one per component, then its children one level deeper. Position
// and rotation appear only when they differ from the defaults, and scale is not shown. An inactive
// "Door" at x = 1 with indent 1 gives "  Door (inactive) @(1.000000, 0.000000, 0.000000)".
std::string SceneData::DescribeTree(const GameObject& root, int indent) {
    std::string pad(static_cast<size_t>(indent) * 2, ' ');
    std::string line = pad + root.name() + (root.activeSelf() ? "" : " (inactive)");
    Vector3 p = root.transform().localPosition();
    if (!(p == Vector3{})) line += " @(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    if (!(root.transform().localRotation() == Quaternion::identity())) {
        const Vector3 e = root.transform().localEulerAngles();
        line += " rot(" + std::to_string(e.x) + ", " + std::to_string(e.y) + ", " + std::to_string(e.z) + ")";
    }
    line += "\n";
    for (auto& c : root.components()) {
        if (dynamic_cast<Transform*>(c.get())) continue;
        std::string fields = FieldsText(*c);
        line += pad + "  [" + c->typeName() + (c->enabled() ? "" : ", disabled") + "]" + (fields.empty() ? "" : " " + fields) + "\n";
    }
    for (int i = 0; i < root.transform().childCount(); ++i) line += DescribeTree(*root.transform().GetChild(i)->gameObject(), indent + 1);
    return line;
}

std::string SceneData::DescribeScenes() {
    std::string out;
    auto& e = E();
    // Either scene may be null and is then skipped. Roots start at indent 1 to sit below the
    // scene's own line.
    for (Scene* s : {e.activeScene.get(), e.permanentScene.get()}) {
        if (!s) continue;
        out += "scene " + s->name() + "\n";
        for (auto& r : s->roots())
            if (!r->IsDestroyed()) out += DescribeTree(*r, 1);
    }
    return out;
}

}  // namespace platform
