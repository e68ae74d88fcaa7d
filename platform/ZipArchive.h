#pragma once
// A read-only zip archive (libzip underneath), opened from a file or from bytes in memory.
//
// Every count and size the archive states is checked before it is trusted: an entry never yields more bytes
// than its stated size nor more than the caller's limit, and a corrupt or truncated archive fails with an
// error text, never a crash. ExtractAll unpacks only below the target folder: absolute names, names with a
// ".." segment and symbolic links are refused before anything is written, and a failed extraction leaves the
// target as it was (entries are unpacked into a staging folder beside it and moved in only when all succeed).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct zip;

namespace platform {

struct ZipEntry {
    std::string name;          // as stored, '/' separated; directories end with '/'
    std::uint64_t size = 0;    // uncompressed size as stated by the archive
    std::uint64_t compressedSize = 0;
    bool isDirectory = false;
    bool isSymlink = false;    // a Unix symbolic link entry
    std::uint64_t index = 0;   // libzip index
};

struct ZipLimits {
    std::uint64_t maxEntries = 100000;
    std::uint64_t maxEntrySize = 1ull << 30;     // 1 GiB per entry
    std::uint64_t maxTotalSize = 4ull << 30;     // 4 GiB for one ExtractAll
    // Stated expansion over stored size, for the whole archive and for each entry larger than
    // ratioFloorSize (small entries of repetitive text compress well and harm nobody); 0: no limit.
    std::uint64_t maxRatio = 0;
    std::uint64_t ratioFloorSize = 1ull << 20;
};

class ZipArchive {
public:
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Null on failure, with the reason in `error` (when given).
    static std::unique_ptr<ZipArchive> OpenFile(const std::filesystem::path& file, std::string* error = nullptr,
                                                const ZipLimits& limits = {});
    static std::unique_ptr<ZipArchive> OpenMemory(std::vector<std::uint8_t> bytes, std::string* error = nullptr,
                                                  const ZipLimits& limits = {});

    const std::vector<ZipEntry>& Entries() const { return entries_; }
    // The entry of that exact name, or null.
    const ZipEntry* Find(const std::string& name) const;

    // Reads one file entry whole. False (and `out` cleared) for a directory, a link, a missing name, an entry
    // over the limit, or a stream that fails or does not match its stated size or checksum.
    bool Read(const std::string& name, std::vector<std::uint8_t>& out, std::string* error = nullptr) const;
    bool Read(const ZipEntry& entry, std::vector<std::uint8_t>& out, std::string* error = nullptr) const;
    bool ReadText(const std::string& name, std::string& out, std::string* error = nullptr) const;

    // Unpacks every entry below `folder` (created if missing; existing files of the same names are replaced).
    bool ExtractAll(const std::filesystem::path& folder, std::string* error = nullptr) const;
    // Whether ExtractAll would succeed as far as the archive goes: every entry passes its checks and reads whole
    // through its checksum. Writes nothing.
    bool Verify(std::string* error = nullptr) const;

    // The relative path an entry name maps to, or empty when the name is unsafe (absolute, drive-letter,
    // "..", empty segments only, NUL or backslash tricks). Exposed for the callers that name files themselves.
    static std::filesystem::path SafeRelativePath(const std::string& name);

    const std::string& lastError() const { return lastError_; }

private:
    ZipArchive() = default;
    static std::unique_ptr<ZipArchive> Finish(std::unique_ptr<ZipArchive> archive, std::string* error);
    bool Fail(std::string* error, std::string text) const;
    // The checks of every entry before extraction (names, links, sizes, expansion); the safe paths when asked.
    bool CheckEntries(std::vector<std::filesystem::path>* paths, std::string* error) const;

    zip* zip_ = nullptr;
    std::vector<std::uint8_t> memory_;  // the bytes a memory archive reads from; alive as long as zip_
    std::vector<ZipEntry> entries_;
    ZipLimits limits_;
    mutable std::string lastError_;
};

}  // namespace platform
