// Host folders and the file helpers on them.
#include <filesystem>
#include <system_error>

#include "frame/FileUtility.h"
#include "frame/Help.h"
#include "frame/HomeNative.h"
#include "platform/App.h"
#include "platform/Log.h"
#include "platform/ZipArchive.h"

namespace fs = std::filesystem;

namespace {

void RememberFirstFolders() {
    static bool done = false;
    if (done) return;
    done = true;
    Help::ASSETBULDE_SAVEPATH = platform::App::persistentDataPath();
    Help::USER_INFO_FOLDER = HomeNative::_getCurrentUserInfoFolder() + "/";
}

}  // namespace

std::string Help::GetBodyABSaveFolder(const std::string&) {
    RememberFirstFolders();
    return HomeNative::_getCurrentFeatureSaveBundleFolder() + "/";
}

std::string Help::GetCurrentUserInfoFolder() {
    RememberFirstFolders();
    return HomeNative::_getCurrentUserInfoFolder() + "/";
}

std::string Help::getTempDir() {
    std::string dir = GetBodyABSaveFolder() + "temp/";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) platform::Log::Error("Help::getTempDir cannot create " + dir + ": " + ec.message());
    return dir;
}

std::string Help::GetDefaultARAssetBundle() {
    return "jar:file://" + platform::App::installDataPath() + "!/assets/AssetBundles/Android/";
}

std::string Help::GetSaveFilePath() { return platform::App::persistentDataPath(); }

std::string Help::GetChannelPlanfrom() { return "android"; }

std::string Help::GetBundleFilePath(const std::string& saveName) {
    if (!Utils::FileUtility::IsSafeFileName(saveName)) {
        platform::Log::Error("Help::GetBundleFilePath refusing name '" + saveName + "'");
        return "";
    }
    return GetBodyABSaveFolder() + saveName;
}

bool Help::HaveFileExistsWithPath(const std::string& filePath) {
    std::error_code ec;
    return !filePath.empty() && fs::is_regular_file(filePath, ec);
}

void Help::DelAssetBundleWithSaveName(const std::string& saveBundleName) {
    if (!Utils::FileUtility::IsSafeFileName(saveBundleName)) {
        platform::Log::Error("Help::DelAssetBundleWithSaveName refusing name '" + saveBundleName + "'");
        return;
    }
    fs::path file = GetBundleFilePath(saveBundleName);
    if (fs::exists(fs::symlink_status(file))) fs::remove_all(file);
}

void Help::DelBadFile(const std::string& name) {
    if (!Utils::FileUtility::IsSafeFileName(name)) {
        platform::Log::Error("Help::DelBadFile refusing name '" + name + "'");
        return;
    }
    fs::path file = GetBodyABSaveFolder() + "temp/" + name;
    if (fs::exists(fs::symlink_status(file))) fs::remove(file);
}

void Help::DelAllTempFile() {
    fs::path dir = GetBodyABSaveFolder() + "temp/";
    if (fs::exists(dir)) fs::remove_all(dir);
}

void Help::CopyFileToPath(const std::string& oldPath, const std::string& newPath) {
    if (!fs::exists(oldPath)) return;
    std::error_code ec;
    // Same file system: one atomic rename, so newPath is never half there.
    fs::rename(oldPath, newPath, ec);
    if (!ec) return;
    fs::path temp = newPath + ".part";
    fs::copy_file(oldPath, temp, fs::copy_options::overwrite_existing);
    fs::rename(temp, newPath);
    fs::remove(oldPath);
}

void Help::CopyEntireDir(const std::string& sourcePath, const std::string& destPath) {
    fs::path source(sourcePath), dest(destPath);
    fs::create_directories(dest);
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        fs::path target = dest / fs::relative(entry.path(), source);
        if (entry.is_directory()) fs::create_directories(target);
    }
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        fs::path target = dest / fs::relative(entry.path(), source);
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

void Help::CopyZipFileToDocment(const std::string&) {}
void Help::CopyAssetbundleToDocment(const std::string&) {}

int Help::Unzip(const std::string& zipPath, const std::string& outPath, std::vector<int>* progess) {
    std::string error;
    int result = 0;
    auto zip = platform::ZipArchive::OpenFile(zipPath, &error);
    if (zip) {
        if (progess) *progess = {0, static_cast<int>(zip->Entries().size())};
        if (zip->ExtractAll(outPath, &error)) {
            result = 1;
            if (progess) (*progess)[0] = static_cast<int>(zip->Entries().size());
        }
    }
    if (!result) platform::Log::Error("Help::Unzip " + zipPath + " failed: " + error);
    platform::Log::Error("zip lib ----------- :::::outPath:" + outPath);
    return result;
}

void Help::GetRootUrl() {
    std::string url = HomeNative::_getRootUrl();
    if (url.empty() || url.back() != '/') url += "/";
    if (baseUrlSink) baseUrlSink(url);
    else platform::Log::Warning("Help::GetRootUrl no API client to take the root URL");
    DebugLog("BaseURL==" + url);
}
