/*
 * Builds and takes apart path texts, and clears empty folder trees. The text helpers lean on
 * GetRegularPath for one separator, and GetRemotePath and ReadWritePath build on GetCombinePath.
 * Only RemoveEmptyDirectory touches the disk.
 */
#include "frame/Path.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "frame/Format.h"
#include "platform/App.h"

namespace QFrame {

std::string Path::GetRegularPath(const std::string& path) {
    std::string out = path;
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string Path::GetCombinePath(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) {
        if (part.empty()) continue;
        // A leading separator marks the part as absolute and restarts the result: "a", "b/", "c"
        // give "a/b/c", but "a", "/b", "c" give "/b/c".
        if (part.front() == '/' || part.front() == '\\') {
            out = part;
            continue;
        }
        if (!out.empty() && out.back() != '/' && out.back() != '\\') out.push_back('/');
        out += part;
    }
    return GetRegularPath(out);
}

std::string Path::GetFileName(const std::string& filePath, bool bExtension) {
    if (filePath.empty()) return "";
    std::string path = GetRegularPath(filePath);
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (bExtension) return name;
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string Path::GetRemotePath(const std::vector<std::string>& parts) {
    std::string path = GetCombinePath(parts);
    if (path.find("://") != std::string::npos) return path;
    path = "file:///" + path;
    if (path.rfind("file:////", 0) == 0) path = "file:///" + path.substr(9);
    return path;
}

std::string Path::GetResourceNameWithSuffix(const std::string& resourceName) {
    if (resourceName.empty()) throw std::invalid_argument("Resource name is invalid.");
    return resourceName + ".dat";
}

std::string Path::GetResourceNameWithCrc32AndSuffix(const std::string& resourceName, std::uint32_t hashCode) {
    if (resourceName.empty()) throw std::invalid_argument("Resource name is invalid.");
    // A hash of 255 gives "name.000000ff.dat" for the resource "name".
    return Format("{0}.{1:x8}.dat", resourceName, hashCode);
}

bool Path::RemoveEmptyDirectory(const std::string& directoryName) {
    namespace fs = std::filesystem;
    if (directoryName.empty()) throw std::invalid_argument("Directory name is invalid.");
    std::error_code ec;
    fs::path dir(directoryName);
    // symlink_status does not follow links, so a link to a folder is refused here and its target
    // stays untouched.
    if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
    bool anyFolderLeft = false;
    bool anyFile = false;
    // Subfolders are collected first and deleted after the listing, so the iterator never walks a
    // folder that is changing. Links count as files and keep the folder alive.
    std::vector<fs::path> subfolders;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) subfolders.push_back(entry.path());
        else anyFile = true;
    }
    // A folder that cannot be opened yields no entries and would otherwise look empty.
    if (ec) return false;
    // The loop goes on after a failure, so empty siblings are removed even when this folder has to
    // stay.
    for (const auto& sub : subfolders)
        if (!RemoveEmptyDirectory(sub.string())) anyFolderLeft = true;
    if (anyFolderLeft || anyFile) return false;
    return fs::remove(dir, ec) && !ec;
}

std::string Path::ReadOnlyPath() { return platform::App::streamingAssetsPath(); }
std::string Path::ReadWritePath() { return GetCombinePath(platform::App::persistentDataPath(), "QFrame"); }
std::string Path::TempPath() { return ReadWritePath() + "/temp"; }

}  // namespace QFrame
