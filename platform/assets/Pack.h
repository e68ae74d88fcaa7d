#pragma once
// Asset packs: a zip archive holding "index.json" and the asset files it names.
//
//   index.json: [{"name": "Hair01", "type": "GameObject", "file": "hair01.glb"}, ...]   (main asset first)
//   types: GameObject (.glb), Texture2D (PNG/JPEG), TextAsset (any bytes), Json (JSON text),
//          AnimationClip (.glb; the animation named like the asset, else the first), Material (JSON in the
//          material form below), AudioClip (encoded audio)
//   Material file: {"shader": "...", "floats":{}, "colors":{"_Color":[r,g,b,a]}, "vectors":{},
//                   "textures":{"_MainTex": "<name of a Texture2D asset in the same pack>"}}
//
// A pack is untrusted: the index is checked whole when the pack opens (types, names unique, files safe and
// present, sizes within limits); each asset file is checked when it loads. Failures return null with the
// reason and log one error line; nothing half-built is handed out.
//
// Assets load once: a second load of a name gives the same object. `Unload(false)` closes the pack and leaves
// loaded assets alive; `Unload(true)` also destroys them (handles read as dead). Every open pack is known
// engine-wide so that `UnloadAll` reaches packs opened by anyone.
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/assets/Asset.h"
#include "platform/assets/AssetTypes.h"
#include "platform/assets/Material.h"

namespace platform {

struct PackEntry {
    std::string name;
    AssetKind kind = AssetKind::TextAsset;
    std::string file;
};

// What a pack reads its files from: a zip archive (file or bytes). Kept apart so the index logic does not
// depend on the zip library.
class PackStorage {
public:
    virtual ~PackStorage() = default;
    virtual bool Has(const std::string& entry) const = 0;
    // Reads a whole entry; false when missing, larger than maxBytes, or damaged.
    virtual bool Read(const std::string& entry, size_t maxBytes, std::vector<uint8_t>& out, std::string* why) = 0;
};
std::unique_ptr<PackStorage> OpenZipStorage(const std::string& path, std::string* why);
std::unique_ptr<PackStorage> OpenZipStorage(std::vector<uint8_t> bytes, std::string* why);

class AssetPack;

// An asynchronous open or load. It completes in the network phase of a later frame (never inside the call
// that asked for it); a task waits on it with a named `WaitUntil done([op] { return op->isDone; }); co_await done;`.
struct PackOperation {
    bool isDone = false;
    std::shared_ptr<AssetPack> pack;  // open: the pack, or null when it cannot be opened
    std::shared_ptr<Asset> asset;     // load: the asset (untyped: test its kind), or null
    std::string error;
};

class AssetPack : public std::enable_shared_from_this<AssetPack> {
public:
    static constexpr size_t kMaxIndexBytes = 1u << 20;
    static constexpr size_t kMaxEntries = 10000;
    static constexpr size_t kMaxAssetBytes = 256u << 20;

    static std::shared_ptr<AssetPack> OpenFile(const std::string& path, std::string* why = nullptr);
    static std::shared_ptr<AssetPack> OpenBytes(std::vector<uint8_t> bytes, std::string* why = nullptr);
    static std::shared_ptr<AssetPack> Open(std::unique_ptr<PackStorage> storage, const std::string& label,
                                           std::string* why = nullptr);
    ~AssetPack();

    const std::string& path() const { return path_; }
    const std::vector<PackEntry>& entries() const { return entries_; }
    std::vector<std::string> GetAllAssetNames() const;
    const PackEntry* Find(const std::string& name) const;
    // The first asset of the index.
    const std::string& mainAssetName() const { return entries_.front().name; }

    // Untyped load; null when the name is unknown, the pack was unloaded, or the file is bad.
    std::shared_ptr<Asset> LoadAsset(const std::string& name, std::string* why = nullptr);
    // Typed load: null also when the asset is of another type.
    template <typename T>
    std::shared_ptr<T> LoadAsset(const std::string& name, std::string* why = nullptr) {
        return std::dynamic_pointer_cast<T>(LoadAsset(name, why));
    }

    static std::shared_ptr<PackOperation> OpenFileAsync(const std::string& path);
    std::shared_ptr<PackOperation> LoadAssetAsync(const std::string& name);
    // Completes every operation asked for before this call (the frame hook calls it once a frame).
    static void StepAsync();
    static size_t PendingAsync();

    // The object template of a GameObject asset (null for other kinds or a missing name).
    std::shared_ptr<GameObject> LoadTemplate(const std::string& name, std::string* why = nullptr);

    bool loaded() const { return storage_ != nullptr; }
    // Drops a loaded asset from this pack's list (it will load afresh next time); false when not from here.
    bool Forget(const Asset* asset);
    void Unload(bool unloadAllLoadedObjects);
    // Every pack still open anywhere.
    static void UnloadAll(bool unloadAllLoadedObjects);
    static std::vector<std::shared_ptr<AssetPack>> OpenPacks();

private:
    AssetPack() = default;
    std::shared_ptr<Asset> Decode(const PackEntry& e, std::vector<uint8_t> bytes, std::string& why);

    std::string path_;
    std::unique_ptr<PackStorage> storage_;
    std::vector<PackEntry> entries_;
    std::map<std::string, size_t> byName_;
    std::map<std::string, std::shared_ptr<Asset>> loadedAssets_;
    int loadDepth_ = 0;
};

// Destroys an asset loaded from a pack now (the engine's unload of one asset); the pack forgets it.
void UnloadAsset(const std::shared_ptr<Asset>& asset);

// Material file form (see above). Texture names resolve through `findTexture`; unknown names fail.
std::shared_ptr<Material> MaterialFromJson(const nlohmann::json& j, const std::string& name,
                                           const std::function<std::shared_ptr<Texture2D>(const std::string&)>& findTexture,
                                           std::string* why);
nlohmann::json MaterialToJson(const Material& m, const std::function<std::string(const Texture2D&)>& textureName);

// Builds pack files (content generator, tests).
class PackWriter {
public:
    // Adds an entry; the first added is the main asset.
    void Add(const std::string& name, AssetKind kind, const std::string& file, std::vector<uint8_t> bytes);
    void Add(const std::string& name, AssetKind kind, const std::string& file, const std::string& text);
    // Writes index.json from the entries unless `index` is given (tests write broken indexes this way).
    bool WriteFile(const std::string& path, std::string* why = nullptr, const std::string* index = nullptr) const;
    std::vector<uint8_t> WriteBytes(std::string* why = nullptr, const std::string* index = nullptr) const;
    std::string IndexJson() const;

private:
    struct Item {
        PackEntry entry;
        std::vector<uint8_t> bytes;
    };
    std::vector<Item> items_;
};

}  // namespace platform
