/*
 * Puts bytes on disk, either as plain files or as zip packs, and creates parent folders on the
 * way. PackBuilder gathers entries in memory, and its Write puts an index in front of them and
 * passes the list to WriteZip. Failures return false with a reason in `why`, which may be null.
 */
#include "content/Output.h"

#include <fstream>

#include <zip.h>

namespace tavimo_content {

namespace {
constexpr time_t kFixedTime = 315532800;  // 1980-01-01, the earliest a zip header can state
}

bool WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string* why) {
    std::error_code ec;
    // The error code is not looked at, because a folder that could not be made shows up when the
    // file is opened.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        if (why) *why = "cannot write " + file.string();
        return false;
    }
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (why) *why = "write failed: " + file.string();
        return false;
    }
    return true;
}

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

bool WriteText(const std::filesystem::path& file, const std::string& text, std::string* why) {
    return WriteBytes(file, Bytes(text), why);
}

bool WriteZip(const std::filesystem::path& file, const std::vector<ZipItem>& items, std::string* why) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // A missing old file is no error here, so the code is ignored.
    std::filesystem::remove(file, ec);
    int err = 0;
    zip_t* z = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        if (why) *why = "cannot create zip " + file.string();
        return false;
    }
    for (const ZipItem& item : items) {
        // libzip keeps the buffer until zip_close, so it must not be freed here: items outlive the call.
        zip_source_t* src = zip_source_buffer(z, item.bytes.data(), item.bytes.size(), 0);
        if (!src) {
            if (why) *why = "zip source failed for " + item.name;
            zip_discard(z);
            return false;
        }
        const zip_int64_t idx = zip_file_add(z, item.name.c_str(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // The archive owns the source only once the add succeeds; until then it has to be
            // freed here.
            zip_source_free(src);
            // The message is read from the archive, so it must be built before zip_discard frees
            // it.
            if (why) *why = "zip add failed for " + item.name + ": " + zip_strerror(z);
            zip_discard(z);
            return false;
        }
        // A fixed time keeps the moment of the run out of the archive.
        zip_file_set_mtime(z, static_cast<zip_uint64_t>(idx), kFixedTime, 0);
        zip_set_file_compression(z, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 9);
    }
    if (zip_close(z) != 0) {
        if (why) *why = "zip close failed for " + file.string() + ": " + zip_strerror(z);
        // A failed zip_close leaves the archive open, so it still has to be discarded.
        zip_discard(z);
        return false;
    }
    return true;
}

void PackBuilder::Add(const std::string& name, const std::string& type, const std::string& file,
                      std::vector<uint8_t> bytes) {
    items_.push_back({name, type, file, std::move(bytes)});
}

// Lists entries in the order they were added.
nlohmann::json PackBuilder::Index() const {
    nlohmann::json index = nlohmann::json::array();
    for (const Entry& e : items_) index.push_back({{"name", e.name}, {"type", e.type}, {"file", e.file}});
    return index;
}

bool PackBuilder::Write(const std::filesystem::path& file, std::string* why) const {
    if (items_.empty()) {
        if (why) *why = "empty pack " + file.string();
        return false;
    }
    std::vector<ZipItem> zipItems;
    // The index goes in first, ahead of the files it lists. The entries' bytes are copied into
    // zipItems, which lives until WriteZip has closed the archive.
    zipItems.push_back({"index.json", Bytes(Index().dump())});
    for (const Entry& e : items_) zipItems.push_back({e.file, e.bytes});
    return WriteZip(file, zipItems, why);
}

}  // namespace tavimo_content
