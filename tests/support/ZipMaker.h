/*
 * Writes a list of files, folders and symbolic links to a zip on disk through libzip, then reads
 * the finished file back as bytes.
 */
#pragma once
// Builds small zip archives for tests (libzip's writer).
#include <zip.h>

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testzip {

struct Item {
    std::string name;
    std::string content;
    enum Kind { File, Dir, Link } kind = File;
    bool stored = false;  // no compression
};

// Writes the items to `file` and returns the archive's bytes (empty on failure).
inline std::vector<std::uint8_t> Make(const std::vector<Item>& items, const std::filesystem::path& file) {
    int code = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!z) return {};
    for (const auto& item : items) {
        zip_int64_t idx = -1;
        if (item.kind == Item::Dir) {
            idx = zip_dir_add(z, item.name.c_str(), ZIP_FL_ENC_UTF_8);
        } else {
            // The 0 leaves the buffer with the caller: libzip reads it as late as zip_close, so
            // the items must outlive that call.
            zip_source_t* src = zip_source_buffer(z, item.content.data(), item.content.size(), 0);
            idx = zip_file_add(z, item.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
            // Only a successful add takes over the source; after a failure it is still ours to
            // free.
            if (idx < 0) zip_source_free(src);
            if (idx >= 0 && item.stored) zip_set_file_compression(z, idx, ZIP_CM_STORE, 0);
            // A link's content is its target path; the Unix mode goes in the upper 16 bits of the
            // attributes.
            if (idx >= 0 && item.kind == Item::Link)
                zip_file_set_external_attributes(z, idx, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        }
        if (idx < 0) {
            zip_discard(z);
            return {};
        }
    }
    // A failed close leaves the archive open, so it still has to be discarded.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testzip
