/*
 * Opens zip packs described by an index.json, decodes their entries into assets on request, and
 * writes such packs. Opening checks the whole index before the pack joins a process-wide list of
 * weak pointers; loading then goes from the pack's cache to storage, Decode and back into the
 * cache. Decoding a material re-enters the loader for its textures, which is why a depth counter
 * exists. Asynchronous calls merely queue work that StepAsync later runs on its caller's thread.
 * The mutex covers the pack list alone, not the caches or the queue.
 */
#include "platform/assets/Pack.h"
#include "platform/assets/AssetLayer.h"

#include <optional>

#include <zip.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <unistd.h>

#include "platform/JsonLimit.h"
#include "platform/Log.h"
#include "platform/ZipArchive.h"
#include "platform/Engine.h"
#include "platform/assets/Gltf.h"
#include "platform/assets/ModelTemplate.h"
#include "platform/assets/Texture.h"

namespace platform {

using json = nlohmann::json;

// Builds the template on the first call and keeps it. A failed build leaves template_ null, so the
// next call tries again.
std::shared_ptr<GameObject> ModelAsset::Template() {
    if (!alive()) return nullptr;
    if (!template_) {
        // Names in the template's components may name other assets of the same pack.
        std::optional<PackAssetScope> scope;
        // The scope must surround BuildModelTemplate, where the names are resolved. If the pack is
        // already gone, the build runs without it.
        if (auto p = pack.lock()) scope.emplace(std::move(p));
        template_ = BuildModelTemplate(model, name);
    }
    return template_;
}

// The template is destroyed before the meshes, textures, clips and materials that its renderers
// share.
void ModelAsset::Destroy() {
    Asset::Destroy();
    if (template_) DestroyImmediate(template_.get());
    template_.reset();
    for (auto& m : model.meshes)
        if (m) m->Destroy();
    for (auto& t : model.textures)
        if (t) t->Destroy();
    for (auto& c : model.animations)
        if (c) c->Destroy();
    for (auto& m : model.materials)
        if (m) m->Destroy();
}

namespace {

// The common entry for the index, JSON assets and materials, so that all three have the same
// nesting limit.
bool ParseJson(std::span<const uint8_t> bytes, json& out, std::string& why) {
    return ParseJsonWithin(bytes, kJsonMaxDepth, out, why);
}

// Owns the archive and presents it as pack storage. Errors carry the entry name, so callers need
// not add it.
class ZipStorage : public PackStorage {
public:
    explicit ZipStorage(std::unique_ptr<ZipArchive> zip) : zip_(std::move(zip)) {}
    bool Has(const std::string& entry) const override {
        const ZipEntry* e = zip_->Find(entry);
        // Directories and symbolic links count as absent, so Open refuses an index entry that
        // points at one.
        return e && !e->isDirectory && !e->isSymlink;
    }
    bool Read(const std::string& entry, size_t maxBytes, std::vector<uint8_t>& out, std::string* why) override {
        const ZipEntry* e = zip_->Find(entry);
        if (!e) {
            if (why) *why = "'" + entry + "': missing from the archive";
            return false;
        }
        // The size listed in the archive is compared first, so an entry over the caller's limit is
        // refused before it is unpacked.
        if (e->size > maxBytes) {
            if (why) *why = "'" + entry + "': too large";
            return false;
        }
        std::string err;
        if (!zip_->Read(*e, out, &err)) {
            if (why) *why = "'" + entry + "': " + err;
            return false;
        }
        return true;
    }

private:
    std::unique_ptr<ZipArchive> zip_;
};

ZipLimits PackLimits() {
    ZipLimits limits;
    // One more than the asset limit, because index.json is an archive entry too.
    limits.maxEntries = AssetPack::kMaxEntries + 1;
    limits.maxEntrySize = AssetPack::kMaxAssetBytes;
    return limits;
}

// A function-local static is constructed on first use, so the mutex exists even when a pack is
// opened during static initialization.
std::mutex& PacksMutex() {
    static std::mutex m;
    return m;
}
// Weak pointers keep the list from holding packs open. Expired ones are swept out by Open and
// Unload; hold PacksMutex while using the list.
std::vector<std::weak_ptr<AssetPack>>& Packs() {
    static std::vector<std::weak_ptr<AssetPack>> packs;
    return packs;
}

// Accepts 3 or 4 finite numbers; with 3, the last component stays 1, so [0.5, 0, 0] becomes (0.5,
// 0, 0, 1). This holds for vectors as well as colors. On failure, out may be partly filled and
// should not be used.
bool NumberArray4(const json& j, glm::vec4& out) {
    if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
    out = glm::vec4(0, 0, 0, 1);
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        const float v = j[i].get<float>();
        if (!std::isfinite(v)) return false;
        out[static_cast<int>(i)] = v;
    }
    return true;
}

}  // namespace

std::unique_ptr<PackStorage> OpenZipStorage(const std::string& path, std::string* why) {
    std::string err;
    auto zip = ZipArchive::OpenFile(path, &err, PackLimits());
    if (!zip) {
        if (why) *why = "cannot open archive: " + err;
        return nullptr;
    }
    return std::make_unique<ZipStorage>(std::move(zip));
}

std::unique_ptr<PackStorage> OpenZipStorage(std::vector<uint8_t> bytes, std::string* why) {
    std::string err;
    auto zip = ZipArchive::OpenMemory(std::move(bytes), &err, PackLimits());
    if (!zip) {
        if (why) *why = "cannot open archive: " + err;
        return nullptr;
    }
    return std::make_unique<ZipStorage>(std::move(zip));
}

std::shared_ptr<AssetPack> AssetPack::OpenFile(const std::string& path, std::string* why) {
    std::string reason;
    auto storage = OpenZipStorage(path, &reason);
    if (!storage) {
        // Logged here because OpenZipStorage just returns its reason; failures after this point
        // are logged by Open.
        Log::Error("AssetPack: " + path + ": " + reason);
        if (why) *why = reason;
        return nullptr;
    }
    return Open(std::move(storage), path, why);
}

std::shared_ptr<AssetPack> AssetPack::OpenBytes(std::vector<uint8_t> bytes, std::string* why) {
    std::string reason;
    auto storage = OpenZipStorage(std::move(bytes), &reason);
    if (!storage) {
        Log::Error("AssetPack: <memory>: " + reason);
        if (why) *why = reason;
        return nullptr;
    }
    return Open(std::move(storage), "<memory>", why);
}

// Takes ownership of the storage and either yields a fully checked pack or null. The first bad
// index entry ends the attempt, and the storage is then released with the parameter. The label
// becomes the pack's path and prefixes its log lines.
std::shared_ptr<AssetPack> AssetPack::Open(std::unique_ptr<PackStorage> storage, const std::string& label,
                                           std::string* why) {
    auto fail = [&](const std::string& reason) -> std::shared_ptr<AssetPack> {
        Log::Error("AssetPack: " + label + ": " + reason);
        if (why) *why = reason;
        return nullptr;
    };
    if (!storage) return fail("no archive");
    std::vector<uint8_t> indexBytes;
    std::string reason;
    if (!storage->Read("index.json", kMaxIndexBytes, indexBytes, &reason)) return fail("index: " + reason);
    json index;
    if (!ParseJson(indexBytes, index, reason)) return fail("index.json: " + reason);
    if (!index.is_array() || index.empty()) return fail("index.json is not a non-empty list");
    if (index.size() > kMaxEntries) return fail("index.json has too many entries");
    std::shared_ptr<AssetPack> pack(new AssetPack());
    pack->path_ = label;
    for (size_t i = 0; i < index.size(); ++i) {
        const json& e = index[i];
        const std::string at = "index entry " + std::to_string(i);
        if (!e.is_object()) return fail(at + " is not an object");
        // Returns false and leaves out untouched when the key is absent or not a string, so a
        // wrong type is handled like a missing field.
        auto text = [&](const char* key, std::string& out) {
            auto it = e.find(key);
            if (it == e.end() || !it->is_string()) return false;
            out = it->get<std::string>();
            return true;
        };
        PackEntry entry;
        std::string type;
        if (!text("name", entry.name) || entry.name.empty() || entry.name.size() > 256)
            return fail(at + " has no usable name");
        // Mesh is a kind that parses but is refused here, since Decode has no way to produce one
        // on its own.
        if (!text("type", type) || !ParseAssetKind(type, entry.kind) || entry.kind == AssetKind::Mesh)
            return fail(at + " ('" + entry.name + "') has an unknown type");
        // An empty result from SafeRelativePath is treated as a refusal. The index itself may not
        // be listed as an asset.
        if (!text("file", entry.file) || ZipArchive::SafeRelativePath(entry.file).empty() || entry.file == "index.json")
            return fail(at + " ('" + entry.name + "') has a bad file name");
        if (!storage->Has(entry.file)) return fail(at + " ('" + entry.name + "') names a missing file: " + entry.file);
        // The map stores the position the entry is about to take, which is the list's size before
        // the push below. The name is copied here first, because the push moves the entry away.
        if (!pack->byName_.emplace(entry.name, pack->entries_.size()).second)
            return fail("asset name appears twice: " + entry.name);
        pack->entries_.push_back(std::move(entry));
    }
    // Handed over once the loop is done, as the checks above still use the local pointer.
    pack->storage_ = std::move(storage);
    {
        // The lock is held just for the list update, after the slow reading and parsing.
        std::lock_guard lock(PacksMutex());
        auto& packs = Packs();
        packs.erase(std::remove_if(packs.begin(), packs.end(), [](auto& w) { return w.expired(); }), packs.end());
        packs.push_back(pack);
    }
    return pack;
}

AssetPack::~AssetPack() = default;

std::vector<std::string> AssetPack::GetAllAssetNames() const {
    std::vector<std::string> names;
    for (const auto& e : entries_) names.push_back(e.name);
    return names;
}

// The pointer refers into entries_, so it must not be used after the pack is gone.
const PackEntry* AssetPack::Find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

// Returns the cached asset while it is alive; a destroyed one is decoded again and replaces its
// slot. The result is shared with the cache, so repeated loads of a name give the same object. On
// failure nothing is cached, and a later call tries again.
std::shared_ptr<Asset> AssetPack::LoadAsset(const std::string& name, std::string* why) {
    auto fail = [&](const std::string& reason) -> std::shared_ptr<Asset> {
        if (why) *why = reason;
        return nullptr;
    };
    if (!storage_) return fail("pack is unloaded");
    if (auto it = loadedAssets_.find(name); it != loadedAssets_.end() && it->second->alive()) return it->second;
    const PackEntry* e = Find(name);
    if (!e) return fail("no asset named '" + name + "'");
    // A direct load runs at depth 0 and a material's texture at depth 1. A material that names
    // itself as its texture is decoded at depths 0, 1 and 2 and refused at 3, which ends the
    // recursion. Cached assets return earlier and are not subject to the limit.
    if (loadDepth_ > 2) return fail("asset references nest too deeply");
    std::vector<uint8_t> bytes;
    std::string reason;
    if (!storage_->Read(e->file, kMaxAssetBytes, bytes, &reason)) {
        Log::Error("AssetPack: " + path_ + ": " + reason);
        return fail(reason);
    }
    ++loadDepth_;
    auto asset = Decode(*e, std::move(bytes), reason);
    // The counter is lowered before the result is tested, so a failed decode restores it too.
    --loadDepth_;
    if (!asset) {
        Log::Error("AssetPack: " + path_ + ": asset '" + name + "': " + reason);
        return fail(reason);
    }
    // The index name replaces whatever name the decoder set, for instance that of a clip read from
    // a model.
    asset->name = name;
    loadedAssets_[name] = asset;
    return asset;
}

// Turns raw bytes into an asset according to the entry's kind, or returns null with the reason.
// The bytes come by value so that audio can keep them without a copy. Caching and logging are left
// to LoadAsset.
std::shared_ptr<Asset> AssetPack::Decode(const PackEntry& e, std::vector<uint8_t> bytes, std::string& why) {
    switch (e.kind) {
        case AssetKind::Texture2D: {
            auto tex = std::make_shared<Texture2D>();
            if (!tex->LoadImage(bytes)) {
                why = "not a PNG or JPEG image";
                return nullptr;
            }
            return tex;
        }
        case AssetKind::TextAsset: {
            auto t = std::make_shared<TextAsset>();
            t->text.assign(bytes.begin(), bytes.end());
            return t;
        }
        case AssetKind::Json: {
            auto j = std::make_shared<JsonAsset>();
            if (!ParseJson(bytes, j->data, why)) return nullptr;
            j->text.assign(bytes.begin(), bytes.end());
            return j;
        }
        case AssetKind::AudioClip: {
            auto a = std::make_shared<AudioClip>();
            const auto ext = std::filesystem::path(e.file).extension().string();
            // Drops the dot and then lowers the case: "Hit.OGG" gives "ogg", and a file without an
            // extension gives an empty format.
            a->format = ext.empty() ? "" : ext.substr(1);
            std::transform(a->format.begin(), a->format.end(), a->format.begin(), ::tolower);
            a->bytes = std::move(bytes);
            return a;
        }
        case AssetKind::GameObject: {
            auto m = std::make_shared<ModelAsset>();
            if (!ImportGlb(bytes, m->model, &why)) return nullptr;
            // A weak pointer, because the pack's cache holds the model asset strongly and a strong
            // one back would keep both alive forever.
            m->pack = weak_from_this();
            return m;
        }
        case AssetKind::AnimationClip: {
            Model model;
            if (!ImportGlb(bytes, model, &why)) return nullptr;
            if (model.animations.empty()) {
                why = "holds no animation";
                return nullptr;
            }
            // A clip with the entry's own name is preferred, else the first is used. The rest of
            // the imported model is dropped when the function returns, while the clip lives on
            // through its shared pointer.
            for (auto& c : model.animations)
                if (c->name == e.name) return c;
            return model.animations.front();
        }
        case AssetKind::Material: {
            json j;
            if (!ParseJson(bytes, j, why)) return nullptr;
            // Textures are looked up in this same pack and go through its cache, so materials
            // naming the same one share it.
            auto findTexture = [this](const std::string& n) { return LoadAsset<Texture2D>(n); };
            return MaterialFromJson(j, e.name, findTexture, &why);
        }
        case AssetKind::Mesh: break;
    }
    why = "unsupported type";
    return nullptr;
}

namespace {
std::vector<std::function<void()>>& PendingOps() {
    static std::vector<std::function<void()>> ops;
    return ops;
}
}  // namespace

// Queues the opening; no file is touched until StepAsync. The closure holds the operation, so it
// stays valid even if the caller drops its pointer. On failure pack stays null and error tells
// why.
std::shared_ptr<PackOperation> AssetPack::OpenFileAsync(const std::string& path) {
    auto op = std::make_shared<PackOperation>();
    PendingOps().push_back([op, path] {
        op->pack = OpenFile(path, &op->error);
        op->isDone = true;
    });
    return op;
}

std::shared_ptr<PackOperation> AssetPack::LoadAssetAsync(const std::string& name) {
    auto op = std::make_shared<PackOperation>();
    // Keeps the pack alive until the operation is released. It does not prevent Unload: if that
    // comes first, the load ends with an error.
    op->pack = shared_from_this();
    PendingOps().push_back([op, name] {
        op->asset = op->pack->LoadAsset(name, &op->error);
        // Set after the result and on failure too, so isDone means finished, not successful.
        op->isDone = true;
    });
    return op;
}

void AssetPack::StepAsync() {
    // The list is moved out before running, so an operation that queues another does not disturb
    // the loop; the new one waits for the next StepAsync.
    auto ops = std::move(PendingOps());
    PendingOps().clear();
    for (auto& op : ops) op();
}

size_t AssetPack::PendingAsync() { return PendingOps().size(); }

std::shared_ptr<GameObject> AssetPack::LoadTemplate(const std::string& name, std::string* why) {
    // An asset of another type fails the cast and yields null, though it has been loaded and stays
    // cached.
    auto model = std::dynamic_pointer_cast<ModelAsset>(LoadAsset(name, why));
    if (!model) return nullptr;
    auto t = model->Template();
    if (!t && why) *why = "template could not be built";
    return t;
}

// Matches by identity, not by name, and drops the pack's reference without destroying the asset.
// The next load of that name reads the archive again.
bool AssetPack::Forget(const Asset* asset) {
    for (auto it = loadedAssets_.begin(); it != loadedAssets_.end(); ++it) {
        if (it->second.get() == asset) {
            loadedAssets_.erase(it);
            return true;
        }
    }
    return false;
}

// With true, the cached assets are destroyed; with false, the pack merely lets go and assets held
// elsewhere stay usable. Either way the storage is released, so later loads are refused. Calling
// it twice does no further work.
void AssetPack::Unload(bool unloadAllLoadedObjects) {
    if (unloadAllLoadedObjects)
        for (auto& [_, a] : loadedAssets_) a->Destroy();
    loadedAssets_.clear();
    storage_.reset();
    std::lock_guard lock(PacksMutex());
    auto& packs = Packs();
    packs.erase(std::remove_if(packs.begin(), packs.end(),
                               [this](auto& w) {
                                   // This temporary may turn out to be the last reference, in
                                   // which case the pack dies here under the lock; its destructor
                                   // must therefore not take PacksMutex.
                                   auto p = w.lock();
                                   return !p || p.get() == this;
                               }),
                packs.end());
}

// Returns strong references, so callers can walk the result without the lock while packs stay
// alive. Unloaded packs are left out.
std::vector<std::shared_ptr<AssetPack>> AssetPack::OpenPacks() {
    std::lock_guard lock(PacksMutex());
    std::vector<std::shared_ptr<AssetPack>> out;
    for (auto& w : Packs())
        if (auto p = w.lock(); p && p->loaded()) out.push_back(p);
    return out;
}

void AssetPack::UnloadAll(bool unloadAllLoadedObjects) {
    // Works on the returned copy, because Unload takes PacksMutex itself and removes entries from
    // the list.
    for (auto& p : OpenPacks()) p->Unload(unloadAllLoadedObjects);
}

// Releases the asset from the first pack that caches it, then destroys it. An asset that belongs
// to no pack is destroyed as well.
void UnloadAsset(const std::shared_ptr<Asset>& asset) {
    if (!asset) return;
    for (auto& p : AssetPack::OpenPacks())
        if (p->Forget(asset.get())) break;
    asset->Destroy();
}

// Builds a material from optional sections for floats, colors, vectors, textures and shader. A
// missing section is skipped, but a single malformed value rejects the whole material.
std::shared_ptr<Material> MaterialFromJson(const json& j, const std::string& name,
                                           const std::function<std::shared_ptr<Texture2D>(const std::string&)>& findTexture,
                                           std::string* why) {
    auto fail = [&](const std::string& reason) -> std::shared_ptr<Material> {
        if (why) *why = reason;
        return nullptr;
    };
    if (!j.is_object()) return fail("material is not an object");
    auto m = std::make_shared<Material>();
    m->name = name;
    auto section = [&](const char* key) -> const json* {
        auto it = j.find(key);
        if (it == j.end()) return nullptr;
        return &*it;
    };
    if (const json* f = section("floats")) {
        if (!f->is_object()) return fail("floats is not an object");
        for (auto& [k, v] : f->items()) {
            if (!v.is_number() || !std::isfinite(v.get<double>())) return fail("float '" + k + "' is not a number");
            m->SetFloat(k, v.get<float>());
        }
    }
    for (const char* key : {"colors", "vectors"}) {
        if (const json* c = section(key)) {
            if (!c->is_object()) return fail(std::string(key) + " is not an object");
            for (auto& [k, v] : c->items()) {
                glm::vec4 x;
                if (!NumberArray4(v, x)) return fail("'" + k + "' is not a list of 3 or 4 numbers");
                // The first letter tells "colors" from "vectors"; another section name added to
                // this list would need its own test.
                if (key[0] == 'c') m->SetColor(k, x);
                else m->SetVector(k, x);
            }
        }
    }
    if (const json* t = section("textures")) {
        if (!t->is_object()) return fail("textures is not an object");
        for (auto& [k, v] : t->items()) {
            if (!v.is_string()) return fail("texture '" + k + "' is not a name");
            // An empty findTexture is allowed and makes a named texture a failure, while materials
            // without textures still load.
            auto tex = findTexture ? findTexture(v.get<std::string>()) : nullptr;
            if (!tex) return fail("texture '" + k + "' names no texture: " + v.get<std::string>());
            m->SetTexture(k, tex);
        }
    }
    std::string shader;
    if (const json* s = section("shader")) {
        if (!s->is_string()) return fail("shader is not a name");
        shader = s->get<std::string>();
    }
    // A material without a shader entry is not refused; it passes an empty name here.
    m->SetShaderName(shader);
    return m;
}

// Writes the form that MaterialFromJson reads, with colors and vectors as four numbers. The names
// from textureName must be ones the later findTexture can resolve. Null textures are left out,
// since there is nothing to name.
json MaterialToJson(const Material& m, const std::function<std::string(const Texture2D&)>& textureName) {
    json j = {{"shader", m.shaderName()}};
    json floats = json::object(), colors = json::object(), vectors = json::object(), textures = json::object();
    for (const auto& [k, v] : m.floats()) floats[k] = v;
    for (const auto& [k, v] : m.colors()) colors[k] = {v.r, v.g, v.b, v.a};
    for (const auto& [k, v] : m.vectors()) vectors[k] = {v.x, v.y, v.z, v.w};
    for (const auto& [k, v] : m.textures())
        if (v) textures[k] = textureName(*v);
    j["floats"] = floats;
    j["colors"] = colors;
    j["vectors"] = vectors;
    j["textures"] = textures;
    return j;
}

// --- writer

void PackWriter::Add(const std::string& name, AssetKind kind, const std::string& file, std::vector<uint8_t> bytes) {
    // Nothing is checked here: a repeated asset name is written as given and refused when the pack
    // is opened.
    items_.push_back({{name, kind, file}, std::move(bytes)});
}

void PackWriter::Add(const std::string& name, AssetKind kind, const std::string& file, const std::string& text) {
    Add(name, kind, file, std::vector<uint8_t>(text.begin(), text.end()));
}

// Lists the items in the order they were added. A writer without items gives an empty list, which
// Open refuses.
std::string PackWriter::IndexJson() const {
    json index = json::array();
    for (const auto& i : items_)
        index.push_back({{"name", i.entry.name}, {"type", AssetKindName(i.entry.kind)}, {"file", i.entry.file}});
    return index.dump(1);
}

// A non-null index is written verbatim in place of the generated one, without being checked
// against the items. An existing file at the path is replaced.
bool PackWriter::WriteFile(const std::string& path, std::string* why, const std::string* index) const {
    auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    std::error_code ec;
    const auto parent = std::filesystem::path(path).parent_path();
    // The result in ec is not examined; if the directory could not be made, zip_open fails next
    // and reports it.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za) return fail("cannot create " + path);
    const std::string indexText = index ? *index : IndexJson();
    // zip_source_buffer keeps pointers until zip_close, so every buffer here outlives it.
    auto add = [&](const std::string& file, const void* data, size_t size) {
        zip_source_t* src = zip_source_buffer(za, data, size, 0);
        if (!src) return false;
        // On success libzip takes over the source; on failure it still belongs to this code and
        // must be freed. With the overwrite flag, a second item using the same file name replaces
        // the first one's bytes.
        if (zip_file_add(za, file.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            return false;
        }
        return true;
    };
    bool ok = add("index.json", indexText.data(), indexText.size());
    // After the first failure no more files are added, so the error read below belongs to it.
    for (const auto& i : items_) ok = ok && add(i.entry.file, i.bytes.data(), i.bytes.size());
    if (!ok) {
        // The text is copied out before zip_discard frees the archive that holds it.
        std::string err = zip_strerror(za);
        zip_discard(za);
        return fail("cannot add a file: " + err);
    }
    // The archive is written at this point, so disk errors appear here. A failed close leaves the
    // handle open, hence the discard.
    if (zip_close(za) != 0) {
        std::string err = zip_strerror(za);
        zip_discard(za);
        return fail("cannot write " + path + ": " + err);
    }
    return true;
}

// Goes through a temporary file so that WriteFile does the packing in both cases. An empty result
// means failure.
std::vector<uint8_t> PackWriter::WriteBytes(std::string* why, const std::string* index) const {
    char name[] = "/tmp/tavimo_pack_XXXXXX";
    // Replaces the X characters in name and creates the file, which reserves the name; WriteFile
    // then reopens it by path.
    const int fd = mkstemp(name);
    if (fd < 0) {
        if (why) *why = "no temporary file";
        return {};
    }
    ::close(fd);
    std::vector<uint8_t> bytes;
    if (WriteFile(name, why, index)) {
        std::ifstream in(name, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Runs whether or not the write succeeded, so no temporary file is left behind.
    std::remove(name);
    return bytes;
}

}  // namespace platform
