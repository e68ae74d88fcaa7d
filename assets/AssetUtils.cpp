/*
 * Keeps one ordered list of search patterns for the whole process and resolves a name by trying
 * them in turn.
 */
#include "assets/AssetUtils.h"

#include <algorithm>
#include <filesystem>

#include "frame/FileUtility.h"

namespace QFrame {

std::vector<std::string> AssetUtils::SearchPaths() { return searchPaths; }

bool AssetUtils::AddSearchPath(const std::string& path, bool front) {
    // Compared as plain text, so "a/?" and "./a/?" are two entries.
    if (std::find(searchPaths.begin(), searchPaths.end(), path) != searchPaths.end()) return false;
    if (front) searchPaths.insert(searchPaths.begin(), path);
    else searchPaths.push_back(path);
    return true;
}

bool AssetUtils::RemoveSearchPath(const std::string& path) {
    auto it = std::find(searchPaths.begin(), searchPaths.end(), path);
    if (it == searchPaths.end()) return false;
    searchPaths.erase(it);
    return true;
}

void AssetUtils::ClearSearchPath() { searchPaths.clear(); }

std::string AssetUtils::FindFile(const std::string& fileName) {
    if (fileName.empty() || !Utils::FileUtility::IsSafeFileName(fileName)) return "";
    for (const auto& pattern : searchPaths) {
        std::string candidate;
        // Every "?" is replaced: "res/?/?.png" with "hat" gives "res/hat/hat.png".
        for (char c : pattern) {
            if (c == '?') candidate += fileName;
            else candidate += c;
        }
        // With an error code, a path that cannot be examined counts as no match instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
        if (std::filesystem::is_directory(candidate, ec)) return candidate;
    }
    return "";
}

}  // namespace QFrame
