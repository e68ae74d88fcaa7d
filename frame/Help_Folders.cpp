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

// The host's folder with a trailing "/", or "" when its answer cannot be a folder of ours: empty (a null answer
// reads as empty), relative, or not a directory that exists or could be made. Without this an empty answer
// becomes "/" and every file lands at the root of the file system. A refusal is one error line naming the call,
// once until the call answers a usable folder again (folders are asked for at every use).
std::string HostFolder(std::string (*call)(), const char* callName, bool& refusalLogged) {
    const std::string answer = call();
    std::string why;
    if (answer.empty()) why = "answered nothing";
    else if (answer.front() != '/') why = "answered a relative path";
    else {
        // A missing folder is made by the writer that needs it; the path must lead to one all the same: its
        // nearest existing part has to be a folder.
        std::error_code ec;
        fs::path p(answer);
        while (!fs::exists(fs::symlink_status(p, ec)) && p.has_relative_path()) p = p.parent_path();
        if (!fs::is_directory(p, ec)) why = "answered a path that is not a folder and cannot be made one";
    }
    if (!why.empty()) {
        if (!refusalLogged)
            platform::Log::Error(std::string("host call ") + callName + " " + why + " ('" + answer + "'); folder refused");
        refusalLogged = true;
        return "";
    }
    refusalLogged = false;
    return answer + "/";
}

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
    static bool refusalLogged = false;
    return HostFolder(&HomeNative::_getCurrentFeatureSaveBundleFolder, "_getCurrentFeatureSaveBundleFolder", refusalLogged);
}

std::string Help::GetCurrentUserInfoFolder() {
    RememberFirstFolders();
    static bool refusalLogged = false;
    return HostFolder(&HomeNative::_getCurrentUserInfoFolder, "_getCurrentUserInfoFolder", refusalLogged);
}

std::string Help::getTempDir() {
    const std::string bundle = GetBodyABSaveFolder();
    if (bundle.empty()) return "";
    std::string dir = bundle + "temp/";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) {
        platform::Log::Error("Help::getTempDir cannot create " + dir + ": " + ec.message());
        return "";
    }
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
    const std::string folder = GetBodyABSaveFolder();
    return folder.empty() ? "" : folder + saveName;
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
    const std::string path = GetBundleFilePath(saveBundleName);
    if (path.empty()) return;
    fs::path file = path;
    if (fs::exists(fs::symlink_status(file))) fs::remove_all(file);
}

void Help::DelBadFile(const std::string& name) {
    if (!Utils::FileUtility::IsSafeFileName(name)) {
        platform::Log::Error("Help::DelBadFile refusing name '" + name + "'");
        return;
    }
    const std::string bundle = GetBodyABSaveFolder();
    if (bundle.empty()) return;
    fs::path file = bundle + "temp/" + name;
    if (fs::exists(fs::symlink_status(file))) fs::remove(file);
}

void Help::DelAllTempFile() {
    const std::string bundle = GetBodyABSaveFolder();
    if (bundle.empty()) return;
    fs::path dir = bundle + "temp/";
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

namespace {

// A suit is a few meshes and textures: the sample suits hold 4 entries and about 20 KB and store at nearly
// 1:1. These leave room for suits far larger than any made so far while refusing archives that expand out of
// proportion (1 MB to 1 GiB); a refused archive leaves nothing behind.
platform::ZipLimits SuitZipLimits() {
    platform::ZipLimits limits;
    limits.maxEntries = 256;
    limits.maxEntrySize = 64ull << 20;
    limits.maxTotalSize = 64ull << 20;
    limits.maxRatio = 20;
    return limits;
}

}  // namespace

bool Help::ZipUnpacks(const std::string& zipPath, std::string* why) {
    auto zip = platform::ZipArchive::OpenFile(zipPath, why, SuitZipLimits());
    return zip && zip->Verify(why);
}

int Help::Unzip(const std::string& zipPath, const std::string& outPath, std::vector<int>* progess) {
    std::string error;
    int result = 0;
    auto zip = platform::ZipArchive::OpenFile(zipPath, &error, SuitZipLimits());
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
