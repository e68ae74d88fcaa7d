#pragma once
// The files of the manifest-driven asset layer: the local manifest (every asset that can be loaded now), the
// download manifest (assets known from the server, not yet downloaded) and the server's version file, with
// their JSON form: one compact object per record, fields in declaration order; `isPackingVersion` is never
// written. Readers take the fields in any order, leave missing or mistyped ones at their defaults, and treat
// a text that is not JSON (or nests too deep) as no record.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "frame/Json.h"
#include "frame/ManifestAssets.h"

namespace Utils::AssetManagement {

QFrame::OrderedJson ToJson(const AssetMetaData& meta);
AssetMetaData MetaFromJson(const QFrame::OrderedJson& j);

// Whether an asset ID may name a file under its folder: every "/"-separated segment a plain file name (no
// absolute path, no "..", no empty segment, no "\").
bool IsSafeAssetID(const std::string& id);

struct AssetManifest {
    static inline const std::string LOCAL_ASSET_MANIFEST = "LocalAssetManifest.json";

    int version = 0;
    std::vector<AssetMetaData> assetMetas;
    bool hasAssetMetas = true;  // false when the file had no entry list
    std::string extraInfo;
    bool isPackingVersion = false;  // read from the package folder; not stored

    // The asset folder's manifest, else the package's (a packing version); none when neither is readable.
    static std::optional<AssetManifest> Load();
    // Writes the loader's local table to the asset folder's manifest and clears isPackingVersion.
    void Save();

    std::string ToJsonText() const;
    static std::optional<AssetManifest> FromJsonText(const std::string& text);
};

struct AssetDownloadManifest {
    static inline const std::string DOWNLOAD_MANIFEST = "DownloadManifest.json";

    std::vector<AssetMetaData> assetMetas;

    // The file's content; an empty manifest when the file is missing or unreadable.
    static AssetDownloadManifest Load();
    // Writes the metadata of every download task.
    void Save();

    std::string ToJsonText() const;
    static std::optional<AssetDownloadManifest> FromJsonText(const std::string& text);
};

// The content server's version file.
struct Version {
    int buildVersion = 0;
    std::string manifestDownloadURL;

    std::string ToJsonText() const;
    static std::optional<Version> FromJsonText(const std::string& text);
};

// A table by asset ID that keeps insertion order (the engine's dictionaries enumerate so).
template <class V>
class IdTable {
public:
    V* find(const std::string& id) {
        auto it = index_.find(id);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    const V* find(const std::string& id) const { return const_cast<IdTable*>(this)->find(id); }
    bool contains(const std::string& id) const { return index_.count(id) > 0; }
    // Sets the entry when present, adds it at the end when absent.
    void set(const std::string& id, V value) {
        if (V* v = find(id)) *v = std::move(value);
        else {
            index_[id] = items_.size();
            items_.emplace_back(id, std::move(value));
        }
    }
    bool erase(const std::string& id) {
        auto it = index_.find(id);
        if (it == index_.end()) return false;
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(it->second));
        index_.clear();
        for (std::size_t i = 0; i < items_.size(); ++i) index_[items_[i].first] = i;
        return true;
    }
    void clear() {
        items_.clear();
        index_.clear();
    }
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }
    const std::vector<std::pair<std::string, V>>& items() const { return items_; }

private:
    std::vector<std::pair<std::string, V>> items_;
    std::map<std::string, std::size_t> index_;
};

struct DictionaryExtention {
    template <class K, class V>
    static void Update(std::map<K, V>& map, const K& key, const V& value) {
        map[key] = value;
    }
    template <class V>
    static void Update(IdTable<V>& table, const std::string& key, const V& value) {
        table.set(key, value);
    }
};

}  // namespace Utils::AssetManagement
