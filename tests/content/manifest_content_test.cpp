// The manifest files of the sample content: the version file names a manifest that exists, newer than the
// package's; every entry is a safe ID whose file on the server opens as a pack of the listed size.
#include <gtest/gtest.h>

#include <filesystem>

#include "assets/AssetManifest.h"
#include "frame/FileUtility.h"
#include "platform/assets/Pack.h"

namespace fs = std::filesystem;
using namespace Utils::AssetManagement;

namespace {

const fs::path kFolder = fs::path(TAVIMO_DATA_DIR) / "content" / "1.0" / "Android";
const std::string kRoot = "http://127.0.0.1:8080/";

std::string Read(const fs::path& p) { return Utils::FileUtility::ReadText(p.string()); }

// The content file a URL of the sample content names.
fs::path FileOf(const std::string& url) {
    EXPECT_EQ(url.rfind(kRoot, 0), 0u) << url;
    return fs::path(TAVIMO_DATA_DIR) / "content" / url.substr(kRoot.size());
}

TEST(ManifestContent, TheVersionFileNamesANewerManifestWhoseAssetsAreOnTheServer) {
    const auto version = Version::FromJsonText(Read(kFolder / "Version.json"));
    ASSERT_TRUE(version);
    const auto shipped = AssetManifest::FromJsonText(Read(kFolder / "LocalAssetManifest.json"));
    ASSERT_TRUE(shipped);
    EXPECT_GT(version->buildVersion, shipped->version);
    const auto manifest = AssetManifest::FromJsonText(Read(FileOf(version->manifestDownloadURL)));
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->version, version->buildVersion);
    ASSERT_FALSE(manifest->assetMetas.empty());
    for (const AssetMetaData& m : manifest->assetMetas) {
        SCOPED_TRACE(m.ID);
        EXPECT_TRUE(IsSafeAssetID(m.ID));
        EXPECT_EQ(m.location, AssetLocation::Downloaded);
        const fs::path file = FileOf(m.downloadURL);
        ASSERT_TRUE(fs::exists(file));
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(file)), m.size);
        EXPECT_TRUE(platform::AssetPack::OpenFile(file.string()));
    }
    const auto pending = AssetDownloadManifest::FromJsonText(Read(kFolder / "DownloadManifest.json"));
    ASSERT_TRUE(pending);
    EXPECT_TRUE(pending->assetMetas.empty());
}

}  // namespace
