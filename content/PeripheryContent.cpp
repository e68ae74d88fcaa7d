/*
 * Packs are written first because each server manifest entry records its pack's byte size. The
 * server manifest is saved next, then the version file that points to it, and last the two
 * manifests on the app's side. Every step returns false at its first failure and leaves earlier
 * files in place.
 */
#include "content/PeripheryContent.h"

#include "assets/AssetManifest.h"
#include "content/Output.h"

namespace tavimo_content {

namespace {

using Utils::AssetManagement::AssetDownloadManifest;
using Utils::AssetManagement::AssetLocation;
using Utils::AssetManagement::AssetManifest;
using Utils::AssetManagement::AssetMetaData;
using Utils::AssetManagement::Version;

// Writes a pack holding one text asset, so that a download of it opens as what it must be; its size.
std::int64_t WriteTextPack(const std::filesystem::path& file, const std::string& name, const std::string& text,
                           std::string* why) {
    PackBuilder pack;
    pack.Add(name, "TextAsset", name + ".txt", Bytes(text));
    // Zero doubles as the failure value, so the caller can test the size alone.
    if (!pack.Write(file, why)) return 0;
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

}  // namespace

bool WriteManifestContent(const std::filesystem::path& content, const std::string& baseUrl, std::string* why) {
    const std::filesystem::path folder = content / "1.0" / "Android";
    // The base URL is joined without a separator, so it must end in a slash.
    const std::string folderUrl = baseUrl + "1.0/Android/";

    AssetManifest server;
    server.version = 2;
    for (const std::string id : {"thumbnails/assets/female/haircut/g_hair_a083", "assets/female/gif/gif_female_wave"}) {
        // The id doubles as the pack's path below "files" and as its text, while the asset name is
        // the part after the last slash, such as "gif_female_wave".
        const std::int64_t size = WriteTextPack(folder / "files" / id, id.substr(id.rfind('/') + 1), id, why);
        if (size == 0) return false;
        AssetMetaData m;
        m.ID = id;
        m.size = size;
        m.version = 2;
        m.location = AssetLocation::Downloaded;
        m.downloadURL = folderUrl + "files/" + id;
        m.extraInfo = R"({"hasCustomColors":false,"colors":[]})";
        server.assetMetas.push_back(m);
    }
    server.extraInfo = R"({"assetOrder":["assets/female/gif/gif_female_wave"],"commonFeatureColors":[],)"
                       R"("maleFeatureColors":[],"femaleFeatureColors":[]})";
    if (!WriteText(folder / "AssetManifest_2.json", server.ToJsonText(), why)) return false;
    // The number 2 appears in the manifest, its file name and this record, so a version change has
    // to touch all three.
    if (!WriteText(folder / "Version.json", Version{2, folderUrl + "AssetManifest_2.json"}.ToJsonText(), why)) return false;

    // The package's manifest: one asset shipped with the app, build 1.
    AssetManifest shipped;
    shipped.version = 1;
    AssetMetaData head;
    head.ID = "assets/female/head/g_head_a";
    head.size = 1;
    head.version = 1;
    head.location = AssetLocation::StreamingAsset;
    shipped.assetMetas.push_back(head);
    if (!WriteText(folder / AssetManifest::LOCAL_ASSET_MANIFEST, shipped.ToJsonText(), why)) return false;
    return WriteText(folder / AssetDownloadManifest::DOWNLOAD_MANIFEST, AssetDownloadManifest{}.ToJsonText(), why);
}

}  // namespace tavimo_content
