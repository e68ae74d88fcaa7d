#pragma once
// Whole-file reads and writes that never throw: failures are logged and returned as false or empty,
// and the one check that a name from outside is a plain file name.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Utils {

class FileUtility {
public:
    // The folder part of `path`, created with its parents when missing.
    static std::string CreateFolder(const std::string& path);
    // Creates the folder, creates or truncates the file and writes the text (UTF-8, no byte-order mark).
    static bool WriteText(const std::string& path, const std::string& content);
    static bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& content);
    // Replaces the file so that a reader, or a crash at any point, sees either the old or the new content:
    // the bytes go to a temporary file in the same folder, are flushed to disk and renamed over the file.
    // False with the reason in `error` on failure; the old file is then untouched.
    static bool WriteTextDurable(const std::string& path, const std::string& content, std::string* error = nullptr);
    // Removes what WriteTextDurable leaves beside `path` when its process is killed mid-write: regular files
    // named <file name>.tmp-<pid>-<number>, except this process's own. Every other file stays. Returns how
    // many were removed.
    static int RemoveStaleTemporaries(const std::string& path);
    // Empty for an empty path; else the whole file; a byte-order mark (UTF-8 or UTF-16) is honoured and the
    // result is UTF-8. Errors, a missing file included, are logged as "read file exception => ...".
    static std::string ReadText(const std::string& filePath);
    static std::vector<std::uint8_t> ReadBytes(const std::string& filePath);
    static bool Exists(const std::string& filePath);

    // Whether `name` may become one file name in a folder: not empty, not "." or "..", no "/", "\" or NUL.
    static bool IsSafeFileName(std::string_view name);

    // Tests: called between the flushed temporary file and the rename of WriteTextDurable; throwing from it
    // stands for the process dying there.
    static std::function<void(const std::filesystem::path& temporaryFile)> beforeDurableRename;
};

// The "_yyyyMMddHHmmss" suffix of file and scenario names.
class TimeStamp {
public:
    static std::string GetTimeStampForFile();
    static bool EndWithTimeStamp(const std::string& content);
    static std::string RemoveTimeStampSuffix(const std::string& content);
};

// Text of the machine's facts, six lines, built once.
class SystemInfoCollector {
public:
    static const std::vector<std::uint8_t>& GetInfo();
};

}  // namespace Utils
