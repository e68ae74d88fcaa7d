#pragma once
// Path texts with "/" separators.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace QFrame {

class Path {
public:
    // Every "\" replaced by "/".
    static std::string GetRegularPath(const std::string& path);
    // The parts joined by "/" where needed; an absolute part replaces everything before it; empty parts are
    // skipped. For names of our own only: a name from outside must pass FileUtility::IsSafeFileName first.
    static std::string GetCombinePath(const std::vector<std::string>& parts);
    template <class... P>
    static std::string GetCombinePath(const std::string& first, const P&... rest) {
        return GetCombinePath(std::vector<std::string>{first, std::string(rest)...});
    }
    // The last segment, with or without its extension; empty for an empty path.
    static std::string GetFileName(const std::string& filePath, bool bExtension);
    // The combined path as a URL: "file:///" in front unless it holds "://".
    static std::string GetRemotePath(const std::vector<std::string>& parts);
    // resourceName + ".dat"; throws std::invalid_argument("Resource name is invalid.") for an empty name.
    static std::string GetResourceNameWithSuffix(const std::string& resourceName);
    // resourceName + "." + hashCode as eight lower-case hex digits + ".dat"; same error for an empty name.
    static std::string GetResourceNameWithCrc32AndSuffix(const std::string& resourceName, std::uint32_t hashCode);
    // Deletes empty folders bottom-up; true when the folder itself was removed. Throws
    // std::invalid_argument("Directory name is invalid.") for an empty name; any other failure gives false.
    static bool RemoveEmptyDirectory(const std::string& directoryName);

    static std::string ReadOnlyPath();   // the packaged read-only data folder
    static std::string ReadWritePath();  // app data folder + "/QFrame"
    static std::string TempPath();       // ReadWritePath() + "/temp"
};

}  // namespace QFrame
