/*
 * Connects the asset types to the engine: it resolves asset references in scene data and loads
 * built-in resources from files. RegisterAssetLayer installs ResolveAsset, the resource loaders
 * and the frame hooks. ResolveAsset looks in the model being built, then in the pack being built,
 * then in Resources. The first two are known through scope objects that register themselves for as
 * long as a template is under construction, so a reference resolves differently inside and outside
 * such a scope. Loaders return null when no file is found, and log an error when a file is found
 * but cannot be used.
 */
#include "platform/assets/AssetLayer.h"

#include <map>
#include <typeindex>

#include "platform/App.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Resources.h"
#include "platform/SceneData.h"
#include "platform/assets/Animation.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/assets/Pack.h"
#include "platform/assets/Renderers.h"

#include <fstream>

namespace platform {

namespace {

// Live models by scope token. The pointers do not own, so a model must outlive its
// ModelAssetScope. A function-local static is built on first use, which avoids depending on
// initialisation order.
std::map<int64_t, const Model*>& Scopes() {
    static std::map<int64_t, const Model*> scopes;
    return scopes;
}

// Resolves an index into the lists of the model whose token the reference carries. For example
// {"model": 3, "mesh": 0} gives the first mesh of the model in scope 3. A token whose scope has
// ended gives null.
std::shared_ptr<void> ResolveModelRef(const Json& ref, std::type_index type) {
    auto token = ref.find("model");
    if (token == ref.end() || !token->is_number_integer()) return nullptr;
    auto it = Scopes().find(token->get<int64_t>());
    if (it == Scopes().end()) return nullptr;
    const Model& m = *it->second;
    // The field's type must equal the list's type exactly. The index is compared as a signed
    // 64-bit number before the cast, so a negative or huge value gives null instead of wrapping.
    auto pick = [&](const char* key, const auto& list, std::type_index want) -> std::shared_ptr<void> {
        auto idx = ref.find(key);
        if (idx == ref.end() || !idx->is_number_integer() || type != want) return nullptr;
        const auto i = idx->get<int64_t>();
        if (i < 0 || i >= static_cast<int64_t>(list.size())) return nullptr;
        return list[static_cast<size_t>(i)];
    };
    // The first key present decides; a reference with both "mesh" and "material" is read as a
    // mesh, even if the mesh lookup then fails.
    if (ref.contains("mesh")) return pick("mesh", m.meshes, std::type_index(typeid(Mesh)));
    if (ref.contains("material")) return pick("material", m.materials, std::type_index(typeid(Material)));
    if (ref.contains("clip")) return pick("clip", m.animations, std::type_index(typeid(AnimationClip)));
    return nullptr;
}

// A name of the model being built (the innermost scope), by the field's type.
std::shared_ptr<void> ResolveModelName(const std::string& name, std::type_index type) {
    if (Scopes().empty()) return nullptr;
    // Tokens only grow, so the greatest key belongs to the scope opened last.
    const Model& m = *Scopes().rbegin()->second;
    // The first asset with the name wins, so a later duplicate is reachable by index only.
    auto byName = [&](const auto& list) -> std::shared_ptr<void> {
        for (const auto& a : list)
            if (a && a->name == name) return a;
        return nullptr;
    };
    if (type == std::type_index(typeid(AnimationClip))) return byName(m.animations);
    if (type == std::type_index(typeid(Material))) return byName(m.materials);
    if (type == std::type_index(typeid(Mesh))) return byName(m.meshes);
    if (type == std::type_index(typeid(Texture2D))) return byName(m.textures);
    return nullptr;
}

// Packs with a template under construction, innermost last. The shared pointers keep each pack
// alive until its scope ends.
std::vector<std::shared_ptr<AssetPack>>& PackScopes() {
    static std::vector<std::shared_ptr<AssetPack>> scopes;
    return scopes;
}

// An asset of the pack whose template is being built, when it has one of that name and type.
std::shared_ptr<void> ResolvePackName(const std::string& name, std::type_index type) {
    if (PackScopes().empty()) return nullptr;
    AssetPack& pack = *PackScopes().back();
    // An unknown name stops here, before a load is tried, and the lookup can go on to Resources.
    if (!pack.Find(name)) return nullptr;
    if (type == std::type_index(typeid(GameObject))) return pack.LoadTemplate(name);
    auto asset = pack.LoadAsset(name);
    if (!asset) return nullptr;
    const Asset& loaded = *asset;
    // typeid of a reference to a polymorphic object gives its dynamic type. The result is handed
    // on as shared_ptr<void>, so this exact match is what makes a later cast to the field's type
    // valid.
    if (std::type_index(typeid(loaded)) == type) return asset;
    return nullptr;
}

// Accepts the wrapped form {"asset": x} as well as x itself. Objects are model references; strings
// are names, tried from the narrowest scope outwards, so a model's own material hides a pack or
// built-in one of the same name. Other JSON values give null.
std::shared_ptr<void> ResolveAsset(const Json& value, std::type_index type) {
    const Json* v = &value;
    if (value.is_object() && value.contains("asset")) v = &value["asset"];
    if (v->is_object()) return ResolveModelRef(*v, type);
    if (v->is_string()) {
        if (auto own = ResolveModelName(v->get<std::string>(), type)) return own;
        if (auto packed = ResolvePackName(v->get<std::string>(), type)) return packed;
        if (type == std::type_index(typeid(GameObject))) return Resources::LoadTemplate(v->get<std::string>());
        return Resources::LoadOfType(type, v->get<std::string>());
    }
    return nullptr;
}

// A file that cannot be opened reads as an empty vector, so the failure shows up in the caller's
// decoding step.
std::vector<uint8_t> ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Built-in resources are cached (one object per path and type), like the templates, until nothing else
// holds them when unused assets are unloaded.
template <class T>
std::shared_ptr<void> Cached(const std::string& path, const std::function<std::shared_ptr<T>(const std::string&)>& make) {
    // Each T has its own map, so one path can hold a texture and a text at once without a clash.
    static std::map<std::string, std::shared_ptr<T>> cache;
    // The initialiser runs once per T, on the first request, so the sweep is registered a single
    // time however many assets are loaded.
    static const bool swept = [] {
        Resources::AddUnusedSweep([] {
            int freed = 0;
            for (auto it = cache.begin(); it != cache.end();) {
                // A count of 1 means that the cache is the only owner. Entries destroyed elsewhere
                // go too, even if handles to them remain.
                if (it->second.use_count() == 1 || !it->second->alive()) {
                    it->second->Destroy();
                    it = cache.erase(it);
                    ++freed;
                } else {
                    ++it;
                }
            }
            return freed;
        });
        return true;
    }();
    (void)swept;
    // A destroyed entry is skipped and then replaced below by a fresh load. Null results are not
    // stored, so a failed path is tried again on the next request.
    if (auto it = cache.find(path); it != cache.end() && it->second->alive()) return it->second;
    auto v = make(path);
    if (v) cache[path] = v;
    return v;
}

void RegisterResourceLoaders() {
    Resources::RegisterLoader(typeid(Texture2D), [](const std::string& path) {
        return Cached<Texture2D>(path, [](const std::string& p) -> std::shared_ptr<Texture2D> {
            const std::string file = Resources::FindFile(p, {".png", ".jpg", ".jpeg"});
            if (file.empty()) return nullptr;
            auto t = std::make_shared<Texture2D>();
            t->name = std::filesystem::path(p).filename().string();
            if (!t->LoadImage(ReadAll(file))) {
                Log::Error("Resources: '" + file + "' is not a PNG or JPEG image");
                return nullptr;
            }
            return t;
        });
    });
    Resources::RegisterLoader(typeid(TextAsset), [](const std::string& path) {
        return Cached<TextAsset>(path, [](const std::string& p) -> std::shared_ptr<TextAsset> {
            const std::string file =
                Resources::FindFile(p, {".txt", ".json", ".bytes", ".glsl", ".vert", ".frag", ".csv", ""});
            if (file.empty()) return nullptr;
            auto t = std::make_shared<TextAsset>();
            t->name = std::filesystem::path(p).filename().string();
            auto bytes = ReadAll(file);
            t->text.assign(bytes.begin(), bytes.end());
            return t;
        });
    });
    Resources::RegisterLoader(typeid(JsonAsset), [](const std::string& path) {
        return Cached<JsonAsset>(path, [](const std::string& p) -> std::shared_ptr<JsonAsset> {
            const std::string file = Resources::FindFile(p, {".json"});
            if (file.empty()) return nullptr;
            auto bytes = ReadAll(file);
            auto j = std::make_shared<JsonAsset>();
            j->name = std::filesystem::path(p).filename().string();
            // With exceptions turned off, a syntax error gives a discarded value, which is tested
            // next.
            j->data = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            if (j->data.is_discarded()) {
                Log::Error("Resources: '" + file + "' is not valid JSON");
                return nullptr;
            }
            j->text.assign(bytes.begin(), bytes.end());
            return j;
        });
    });
    Resources::RegisterLoader(typeid(Material), [](const std::string& path) {
        return Cached<Material>(path, [](const std::string& p) -> std::shared_ptr<Material> {
            const std::string file = Resources::FindFile(p, {".mat.json"});
            if (file.empty()) return nullptr;
            auto bytes = ReadAll(file);
            auto j = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
            std::string why;
            auto m = MaterialFromJson(j, std::filesystem::path(p).filename().string(),
                                      [](const std::string& tex) { return Resources::Load<Texture2D>(tex); }, &why);
            if (!m) Log::Error("Resources: material '" + file + "': " + why);
            return m;
        });
    });
    Resources::RegisterLoader(typeid(AnimationClip), [](const std::string& path) {
        return Cached<AnimationClip>(path, [](const std::string& p) -> std::shared_ptr<AnimationClip> {
            const std::string file = Resources::FindFile(p, {".glb"});
            if (file.empty()) return nullptr;
            Model m;
            std::string why;
            if (!ImportGlb(ReadAll(file), m, &why) || m.animations.empty()) {
                Log::Error("Resources: clip '" + file + "': " + (why.empty() ? "no animation" : why));
                return nullptr;
            }
            // Only the first clip is kept. Its shared pointer outlives the local model, whose
            // other contents are released here.
            return m.animations.front();
        });
    });
    Resources::RegisterLoader(typeid(AudioClip), [](const std::string& path) {
        return Cached<AudioClip>(path, [](const std::string& p) -> std::shared_ptr<AudioClip> {
            const std::string file = Resources::FindFile(p, {".wav", ".mp3", ".ogg"});
            if (file.empty()) return nullptr;
            auto a = std::make_shared<AudioClip>();
            a->name = std::filesystem::path(p).filename().string();
            // The extension comes from the file that was found, not from the requested path;
            // substr(1) drops the dot, so ".ogg" becomes "ogg".
            a->format = std::filesystem::path(file).extension().string().substr(1);
            a->bytes = ReadAll(file);
            return a;
        });
    });
    // Object templates from glTF binaries (scene-data templates, .json, are found first by Resources).
    Resources::RegisterLoader(typeid(GameObject), [](const std::string& path) -> std::shared_ptr<void> {
        const std::string file = Resources::FindFile(path, {".glb"});
        if (file.empty()) return nullptr;
        auto asset = std::make_shared<ModelAsset>();
        asset->name = std::filesystem::path(path).filename().string();
        std::string why;
        if (!ImportGlb(ReadAll(file), asset->model, &why)) {
            Log::Error("Resources: template '" + file + "': " + why);
            return nullptr;
        }
        // The template keeps its model's data alive through the renderers' shared pointers.
        return asset->Template();
    });
}

}  // namespace

// Stores the model's address, not a copy. Tokens are never reused, so a reference left over from
// an earlier build cannot hit a later model.
ModelAssetScope::ModelAssetScope(const Model& model) {
    static int64_t next = 1;
    token_ = next++;
    Scopes()[token_] = &model;
}

ModelAssetScope::~ModelAssetScope() { Scopes().erase(token_); }

// Scopes must end in the reverse order of their creation, because the destructor pops the last
// entry without checking whose it is.
PackAssetScope::PackAssetScope(std::shared_ptr<AssetPack> pack) { PackScopes().push_back(std::move(pack)); }
PackAssetScope::~PackAssetScope() { PackScopes().pop_back(); }

void RegisterAssetLayer() {
    RegisterRendererTypes();
    RegisterAnimationTypes();
    SceneData::SetAssetResolver(&ResolveAsset);
    RegisterResourceLoaders();
    Engine::AddFrameHook(FramePhase::Network, [] { AssetPack::StepAsync(); });
    Engine::AddFrameHook(FramePhase::Animation, [] { Animation::StepAll(Time::deltaTime()); });
}

}  // namespace platform
