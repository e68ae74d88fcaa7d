#pragma once
// Search paths for asset files: ordered patterns in which "?" stands for the file name. The first pattern
// whose candidate exists, as a file or as a folder, wins.
#include <string>
#include <vector>

namespace QFrame {

class AssetUtils {
public:
    // A copy of the patterns in order.
    static std::vector<std::string> SearchPaths();
    // False when the same text is already listed (it keeps its place, even with `front`); else inserts it
    // first (`front`) or last, and true.
    static bool AddSearchPath(const std::string& path, bool front);
    static bool RemoveSearchPath(const std::string& path);
    static void ClearSearchPath();
    // The first existing candidate, or "". "" for "" and for a name that is not a plain file name (a name
    // from a profile or a server never leaves the search folders).
    static std::string FindFile(const std::string& fileName);

private:
    static inline std::vector<std::string> searchPaths;
};

}  // namespace QFrame
