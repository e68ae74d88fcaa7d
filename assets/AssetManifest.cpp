/*
 * Converts the asset records to and from JSON and moves them between memory and the files in the
 * asset folder. Reading goes through ParseObject, which settles whether there is a record at all,
 * and then field by field through Read, so one bad field costs only itself. AssetManifest::Load
 * prefers the asset folder over the package, while Save writes to the asset folder alone, so a
 * saved manifest is the one found next time. Save takes its entries from the loader's table or the
 * download tasks, not from what the object held before.
 */
#include "assets/AssetManifest.h"

#include <limits>
#include <type_traits>

#include "assets/AssetDownloader.h"
#include "assets/AssetLoader.h"
#include "frame/FileUtility.h"
#include "platform/App.h"
#include "platform/Log.h"

namespace Utils::AssetManagement {

using QFrame::OrderedJson;

namespace {

// Reads one field as a string or a number, depending on T, without converting between the two: for
// an int field, "12" in quotes and 3000000000 both give the fallback, while 3.7 gives 3.
template <class T>
T Read(const OrderedJson& j, const char* key, T fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if constexpr (std::is_same_v<T, std::string>) {
        return it->is_string() ? it->template get<std::string>() : fallback;
    } else {
        if (!it->is_number()) return fallback;
        // Numbers pass through double, so whole numbers are exact up to 2^53.
        const double v = it->template get<double>();
        // Tested before the cast, because converting an out-of-range double to an integer is
        // undefined. The negated form also turns away NaN, for which both comparisons are false.
        if (!(v >= static_cast<double>(std::numeric_limits<T>::min()) &&
              v <= static_cast<double>(std::numeric_limits<T>::max())))
            return fallback;
        return static_cast<T>(v);
    }
}

std::vector<AssetMetaData> MetasFromJson(const OrderedJson& list) {
    std::vector<AssetMetaData> metas;
    if (!list.is_array()) return metas;
    // Elements that are not objects are skipped, so [{}, 3, {}] gives two records. An empty object
    // still counts, as a record with an empty ID.
    for (const OrderedJson& e : list)
        if (e.is_object()) metas.push_back(MetaFromJson(e));
    return metas;
}

OrderedJson MetasToJson(const std::vector<AssetMetaData>& metas) {
    // An explicit array, because a default JSON value is null: an empty list has to be written as
    // [] or reading it back would set hasAssetMetas to false.
    OrderedJson list = OrderedJson::array();
    for (const auto& m : metas) list.push_back(ToJson(m));
    return list;
}

OrderedJson ParseObject(const std::string& text) {
    OrderedJson j = QFrame::Json::ParseOrDiscarded(text);
    // Valid JSON that is not an object, such as [1] or 5, is turned into the discarded value too,
    // so callers need a single test.
    if (!j.is_object()) return OrderedJson(nlohmann::json::value_t::discarded);
    return j;
}

}  // namespace

OrderedJson ToJson(const AssetMetaData& m) {
    OrderedJson j;
    j["ID"] = m.ID;
    j["size"] = m.size;
    j["version"] = m.version;
    // Stored as a number. MetaFromJson takes 1 as Downloaded and other values as StreamingAsset,
    // so the enum value of Downloaded has to stay 1.
    j["location"] = static_cast<int>(m.location);
    j["dependencies"] = m.dependencies;
    j["downloadURL"] = m.downloadURL;
    j["extraInfo"] = m.extraInfo;
    return j;
}

AssetMetaData MetaFromJson(const OrderedJson& j) {
    AssetMetaData m;
    if (!j.is_object()) return m;
    m.ID = Read<std::string>(j, "ID", "");
    m.size = Read<std::int64_t>(j, "size", 0);
    m.version = Read<int>(j, "version", 0);
    m.location = Read<int>(j, "location", 0) == 1 ? AssetLocation::Downloaded : AssetLocation::StreamingAsset;
    // Entries that are not strings are dropped and the rest keep their order, which is also the
    // order in which a load task goes through them.
    if (auto it = j.find("dependencies"); it != j.end() && it->is_array())
        for (const OrderedJson& d : *it)
            if (d.is_string()) m.dependencies.push_back(d.get<std::string>());
    m.downloadURL = Read<std::string>(j, "downloadURL", "");
    m.extraInfo = Read<std::string>(j, "extraInfo", "");
    return m;
}

bool IsSafeAssetID(const std::string& id) {
    if (id.empty()) return false;
    std::size_t from = 0;
    // Cuts the ID at each "/" and tests every piece: "a/b" is tested as "a" and "b", while "/a",
    // "a//b" and "a/" each contain an empty piece.
    for (;;) {
        const std::size_t at = id.find('/', from);
        // The last piece has no slash after it, so npos as the length takes the rest of the text.
        const std::string segment = id.substr(from, at == std::string::npos ? std::string::npos : at - from);
        if (!Utils::FileUtility::IsSafeFileName(segment)) return false;
        if (at == std::string::npos) return true;
        from = at + 1;
    }
}

// ---- local manifest

std::string AssetManifest::ToJsonText() const {
    OrderedJson j;
    j["version"] = version;
    j["assetMetas"] = MetasToJson(assetMetas);
    j["extraInfo"] = extraInfo;
    return j.dump();
}

std::optional<AssetManifest> AssetManifest::FromJsonText(const std::string& text) {
    const OrderedJson j = ParseObject(text);
    if (j.is_discarded()) return std::nullopt;
    AssetManifest m;
    m.version = Read<int>(j, "version", 0);
    auto metas = j.find("assetMetas");
    // Tells an empty list from none: [] gives true with no entries, a missing or null list gives
    // false, which AssetLoader::Init reports with a warning.
    m.hasAssetMetas = metas != j.end() && metas->is_array();
    if (m.hasAssetMetas) m.assetMetas = MetasFromJson(*metas);
    m.extraInfo = Read<std::string>(j, "extraInfo", "");
    return m;
}

std::optional<AssetManifest> AssetManifest::Load() {
    std::string text;
    bool packing = false;
    const std::string local = AssetLoader::assetPath() + LOCAL_ASSET_MANIFEST;
    // Existence alone decides. A file here that does not parse ends in no manifest; the package's
    // copy is not tried after it.
    if (Utils::FileUtility::Exists(local)) {
        text = Utils::FileUtility::ReadText(local);
    } else {
        packing = true;
        const std::string shipped = AssetLoader::streamingAssetPath() + LOCAL_ASSET_MANIFEST;
        if (platform::App::platform() == platform::RuntimePlatform::Android) {
            // The package is a jar: only a web request reads it, and this client fetches no jar: URLs.
            platform::Log::Error("Load asset manifest failed, error : no web request for the package, path : " + shipped);
            return std::nullopt;
        }
        if (!Utils::FileUtility::Exists(shipped)) {
            platform::Log::Info("Local asset manifest doesn't exsit, path : " + shipped);
            return std::nullopt;
        }
        text = Utils::FileUtility::ReadText(shipped);
    }
    std::optional<AssetManifest> manifest = FromJsonText(text);
    if (!manifest) {
        platform::Log::Error("Load asset manifest failed, error : not a manifest, path : " +
                             (packing ? AssetLoader::streamingAssetPath() : AssetLoader::assetPath()) +
                             LOCAL_ASSET_MANIFEST);
        return std::nullopt;
    }
    // Set after parsing, since FromJsonText leaves the flag at its default.
    manifest->isPackingVersion = packing;
    platform::Log::Info("Local version : " + std::to_string(manifest->version));
    return manifest;
}

void AssetManifest::Save() {
    isPackingVersion = false;
    assetMetas.clear();
    // The version and extraInfo of this object are kept and only the entries are replaced; without
    // a loader the list is written empty.
    if (AssetLoader* loader = AssetLoader::instance()) assetMetas = loader->GetLocalAssets();
    const std::string path = AssetLoader::assetPath() + LOCAL_ASSET_MANIFEST;
    if (!Utils::FileUtility::WriteText(path, ToJsonText())) platform::Log::Error("Write file failed, path : " + path);
}

// ---- download manifest

std::string AssetDownloadManifest::ToJsonText() const {
    OrderedJson j;
    j["assetMetas"] = MetasToJson(assetMetas);
    return j.dump();
}

std::optional<AssetDownloadManifest> AssetDownloadManifest::FromJsonText(const std::string& text) {
    const OrderedJson j = ParseObject(text);
    if (j.is_discarded()) return std::nullopt;
    AssetDownloadManifest m;
    // A missing or mistyped list gives an empty manifest; unlike the local manifest, there is no
    // flag to tell the two apart.
    if (auto metas = j.find("assetMetas"); metas != j.end()) m.assetMetas = MetasFromJson(*metas);
    return m;
}

AssetDownloadManifest AssetDownloadManifest::Load() {
    const std::string path = AssetLoader::assetPath() + DOWNLOAD_MANIFEST;
    if (!Utils::FileUtility::Exists(path)) return {};
    // A text that does not parse counts as an empty manifest, so callers need no failure branch.
    return FromJsonText(Utils::FileUtility::ReadText(path)).value_or(AssetDownloadManifest{});
}

void AssetDownloadManifest::Save() {
    // Replaces the entries held so far, so changes made to assetMetas by hand do not reach the
    // file.
    assetMetas = AssetDownloader::GetDownloadAssets();
    const std::string path = AssetLoader::assetPath() + DOWNLOAD_MANIFEST;
    if (!Utils::FileUtility::WriteText(path, ToJsonText())) platform::Log::Error("Write file failed : " + path);
}

// ---- version file

std::string Version::ToJsonText() const {
    OrderedJson j;
    j["buildVersion"] = buildVersion;
    j["manifestDownloadURL"] = manifestDownloadURL;
    return j.dump();
}

std::optional<Version> Version::FromJsonText(const std::string& text) {
    const OrderedJson j = ParseObject(text);
    if (j.is_discarded()) return std::nullopt;
    // An object with neither field still gives a record, with version 0 and an empty URL, so a
    // caller that needs them must check the values.
    Version v;
    v.buildVersion = Read<int>(j, "buildVersion", 0);
    v.manifestDownloadURL = Read<std::string>(j, "manifestDownloadURL", "");
    return v;
}

}  // namespace Utils::AssetManagement
