/*
 * Opens a zip from disk or memory through libzip, lists its entries, and reads, verifies or
 * unpacks them within set limits. Both ways of opening end in Finish, which builds the entry table
 * that later calls work from. Content flows through StreamEntry into a sink supplied by the
 * caller, so reading, verifying and extracting share the same length checks. Verify and ExtractAll
 * first run CheckEntries over the table, before any content is unpacked. Extraction writes to a
 * staging folder beside the target and moves the result in once the whole archive has been
 * written.
 */
#include "platform/ZipArchive.h"

#include <zip.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <system_error>

namespace platform {
namespace {

std::string ZipErrorText(zip_error_t* error) {
    const char* text = zip_error_strerror(error);
    return text ? text : "unknown zip error";
}

// zip_open reports a bare code, so a temporary error object is built to get its text. The text is
// copied into a string before zip_error_fini, which may free it.
std::string ZipErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = ZipErrorText(&error);
    zip_error_fini(&error);
    return text;
}

// Size of the read buffer, which bounds what StreamEntry itself holds however large the entry is.
constexpr std::size_t kChunk = 64 * 1024;
// The end-of-central-directory record alone is 22 bytes.
constexpr std::uint64_t kMinimumZipSize = 22;

// Streams one entry in chunks; checks that exactly the stated size arrives (libzip checks the CRC at the end).
bool StreamEntry(zip* archive, const ZipEntry& entry, const std::function<bool(const char*, std::size_t)>& sink,
                 std::string& error) {
    // Opens by index, so that entries sharing a name stay distinct.
    zip_file_t* file = zip_fopen_index(archive, entry.index, 0);
    if (!file) {
        error = "cannot open entry '" + entry.name + "': " + ZipErrorText(zip_get_error(archive));
        return false;
    }
    std::vector<char> buffer(kChunk);
    std::uint64_t total = 0;
    bool ok = true;
    for (;;) {
        zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
        if (n < 0) {
            error = "cannot read entry '" + entry.name + "': " + ZipErrorText(zip_file_get_error(file));
            ok = false;
            break;
        }
        // Zero means end of data. The loop runs until then rather than stopping at the stated
        // size, because surplus data and a bad CRC show up only on a further read.
        if (n == 0) break;
        total += static_cast<std::uint64_t>(n);
        // Tested before the sink runs, so the sink does not get more than the stated size. With a
        // stated size of 100, a first chunk of 120 bytes is refused whole. The limits are checked
        // against stated sizes, so they hold for the real data only because of this.
        if (total > entry.size) {
            error = "entry '" + entry.name + "' is longer than its stated size";
            ok = false;
            break;
        }
        if (!sink(buffer.data(), static_cast<std::size_t>(n))) {
            error = "cannot write entry '" + entry.name + "'";
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    // Skipped after an earlier failure, so that its more exact message survives.
    if (ok && total != entry.size) {
        error = "entry '" + entry.name + "' is shorter than its stated size";
        ok = false;
    }
    return ok;
}

// For a target "maps" this gives a name like ".maps.extract-12345-0". The counter separates
// extractions within one process, the random number those of different processes.
std::string StagingName(const std::filesystem::path& folder) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    return "." + folder.filename().string() + ".extract-" + std::to_string(rd()) + "-" +
           std::to_string(counter.fetch_add(1));
}

}  // namespace

// Closes without writing anything back. The body runs before members are destroyed, so memory_ is
// still there while libzip lets go of it.
ZipArchive::~ZipArchive() {
    if (zip_) zip_discard(zip_);
}

// Keeps the text in lastError_ and copies it out if the caller passed a string. It returns false
// so that callers can fail in a single return statement.
bool ZipArchive::Fail(std::string* error, std::string text) const {
    lastError_ = std::move(text);
    if (error) *error = lastError_;
    return false;
}

std::unique_ptr<ZipArchive> ZipArchive::OpenFile(const std::filesystem::path& file, std::string* error,
                                                 const ZipLimits& limits) {
    auto archive = std::unique_ptr<ZipArchive>(new ZipArchive());
    archive->limits_ = limits;
    std::error_code ec;
    auto size = std::filesystem::file_size(file, ec);
    // If the size cannot be read, for example because the file is missing, the test is skipped and
    // zip_open below supplies the reason.
    if (!ec && size < kMinimumZipSize) {
        if (error) *error = "cannot open zip '" + file.string() + "': too short to be a zip";
        return nullptr;
    }
    int code = 0;
    archive->zip_ = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive->zip_) {
        if (error) *error = "cannot open zip '" + file.string() + "': " + ZipErrorText(code);
        return nullptr;
    }
    return Finish(std::move(archive), error);
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(std::vector<std::uint8_t> bytes, std::string* error,
                                                   const ZipLimits& limits) {
    auto archive = std::unique_ptr<ZipArchive>(new ZipArchive());
    archive->limits_ = limits;
    // The bytes must be in their final place before the source is created: libzip gets a bare
    // pointer and, with the 0 flag, neither copies nor frees them. Passing the unique_ptr on later
    // does not move the archive object, so the pointer stays good.
    archive->memory_ = std::move(bytes);
    // libzip takes an empty buffer for an empty archive; an empty download is an error here.
    if (archive->memory_.size() < kMinimumZipSize) {
        if (error) *error = "cannot open zip from memory: too short to be a zip";
        return nullptr;
    }
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* source = zip_source_buffer_create(archive->memory_.data(), archive->memory_.size(), 0, &zerror);
    if (!source) {
        if (error) *error = "cannot read zip from memory: " + ZipErrorText(&zerror);
        zip_error_fini(&zerror);
        return nullptr;
    }
    archive->zip_ = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerror);
    if (!archive->zip_) {
        // After a failed open the source still belongs to this code. After a successful one the
        // archive owns it, and freeing it here would be a double free.
        zip_source_free(source);
        if (error) *error = "cannot open zip from memory: " + ZipErrorText(&zerror);
        zip_error_fini(&zerror);
        return nullptr;
    }
    zip_error_fini(&zerror);
    return Finish(std::move(archive), error);
}

// Owns the archive while it fills the table. One unreadable entry fails the whole opening, and
// returning null closes the zip through the destructor.
std::unique_ptr<ZipArchive> ZipArchive::Finish(std::unique_ptr<ZipArchive> archive, std::string* error) {
    zip_int64_t count = zip_get_num_entries(archive->zip_, 0);
    if (count < 0) {
        if (error) *error = "cannot count zip entries";
        return nullptr;
    }
    // Comes before the reserve, so a huge entry count does not lead to a huge allocation.
    if (static_cast<std::uint64_t>(count) > archive->limits_.maxEntries) {
        if (error) *error = "zip has " + std::to_string(count) + " entries, over the limit";
        return nullptr;
    }
    archive->entries_.reserve(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive->zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !st.name) {
            if (error) *error = "cannot read zip entry " + std::to_string(i) + ": " +
                                ZipErrorText(zip_get_error(archive->zip_));
            return nullptr;
        }
        ZipEntry entry;
        entry.index = static_cast<std::uint64_t>(i);
        entry.name = st.name;
        // An unknown size is recorded as 0. StreamEntry then refuses the entry as soon as it
        // yields data.
        entry.size = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        entry.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
        entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        // On Unix the upper 16 bits of the attributes hold the file mode: 0xA1FF0000 shifted by 16
        // is 0xA1FF, octal 120777, a symbolic link. For other systems the bits are not read this
        // way, and the trailing slash alone marks a folder.
        if (zip_file_get_external_attributes(archive->zip_, entry.index, 0, &opsys, &attributes) == 0 &&
            opsys == ZIP_OPSYS_UNIX) {
            mode_t mode = static_cast<mode_t>(attributes >> 16);
            entry.isSymlink = S_ISLNK(mode);
            if (S_ISDIR(mode)) entry.isDirectory = true;
        }
        archive->entries_.push_back(std::move(entry));
    }
    return archive;
}

// Exact, case-sensitive match; the first of several equal names wins. The pointer leads into
// entries_ and must not outlive the archive.
const ZipEntry* ZipArchive::Find(const std::string& name) const {
    for (const auto& entry : entries_)
        if (entry.name == name) return &entry;
    return nullptr;
}

bool ZipArchive::Read(const std::string& name, std::vector<std::uint8_t>& out, std::string* error) const {
    out.clear();
    const ZipEntry* entry = Find(name);
    if (!entry) return Fail(error, "no entry '" + name + "' in zip");
    return Read(*entry, out, error);
}

bool ZipArchive::Read(const ZipEntry& entry, std::vector<std::uint8_t>& out, std::string* error) const {
    out.clear();
    if (entry.isDirectory) return Fail(error, "entry '" + entry.name + "' is a directory");
    if (entry.isSymlink) return Fail(error, "entry '" + entry.name + "' is a link");
    // Must precede the reserve, which trusts the size stated in the archive.
    if (entry.size > limits_.maxEntrySize) return Fail(error, "entry '" + entry.name + "' is over the size limit");
    out.reserve(static_cast<std::size_t>(entry.size));
    std::string text;
    bool ok = StreamEntry(
        zip_, entry,
        [&](const char* data, std::size_t n) {
            out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(data),
                       reinterpret_cast<const std::uint8_t*>(data) + n);
            return true;
        },
        text);
    if (!ok) {
        // Drops the part read so far, so a failed read leaves the output empty.
        out.clear();
        return Fail(error, text);
    }
    return true;
}

// Bytes are taken over as they are, without converting encoding or line endings.
bool ZipArchive::ReadText(const std::string& name, std::string& out, std::string* error) const {
    std::vector<std::uint8_t> bytes;
    out.clear();
    if (!Read(name, bytes, error)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

// Builds a relative path from an entry name, or returns an empty path to refuse it. Both slash
// kinds separate segments; empty and "." segments vanish, so "a/./b//c" becomes a/b/c. A ".."
// segment refuses the whole name, even in "a/../b", which would stay inside. A name such as "./"
// leaves no segment and so counts as refused too.
std::filesystem::path ZipArchive::SafeRelativePath(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') return {};
    if (name.size() >= 2 && name[1] == ':') return {};  // drive letter
    std::filesystem::path result;
    std::string segment;
    auto flush = [&]() -> bool {
        if (segment == "..") return false;
        if (!segment.empty() && segment != ".") result /= segment;
        segment.clear();
        return true;
    };
    for (char c : name) {
        if (c == '\0') return {};
        if (c == '/' || c == '\\') {
            if (!flush()) return {};
        } else {
            segment.push_back(c);
        }
    }
    // The last segment has no separator after it and is tested here; without this, "a/.." would
    // pass and a file's own name would be lost.
    if (!flush()) return {};
    return result;
}

// Judges the table without unpacking anything. `paths` gets one item per entry, folders included,
// because ExtractAll pairs paths[i] with entries_[i].
bool ZipArchive::CheckEntries(std::vector<std::filesystem::path>* paths, std::string* error) const {
    namespace fs = std::filesystem;
    if (paths) paths->reserve(entries_.size());
    std::uint64_t total = 0, stored = 0;
    for (const auto& entry : entries_) {
        if (entry.isSymlink) return Fail(error, "refusing link entry '" + entry.name + "'");
        fs::path rel = SafeRelativePath(entry.name);
        if (rel.empty()) return Fail(error, "refusing unsafe entry name '" + entry.name + "'");
        if (!entry.isDirectory) {
            if (entry.size > limits_.maxEntrySize) return Fail(error, "entry '" + entry.name + "' is over the size limit");
            total += entry.size;
            stored += entry.compressedSize;
            if (total > limits_.maxTotalSize) return Fail(error, "zip content is over the total size limit");
            // A maxRatio of 0 turns the test off, and sizes up to ratioFloorSize are exempt. With
            // a ratio of 100 and a floor below 50 MB, an entry of 50,000,000 bytes stored in
            // 400,000 gives 125 and is refused. The max with 1 avoids dividing by a stored size of
            // 0.
            if (limits_.maxRatio && entry.size > limits_.ratioFloorSize &&
                entry.size / std::max<std::uint64_t>(entry.compressedSize, 1) >= limits_.maxRatio)
                return Fail(error, "entry '" + entry.name + "' expands out of proportion to its stored size");
        }
        if (paths) paths->push_back(std::move(rel));
    }
    // Repeats the test on the sums, to catch many entries that each stay under the floor but
    // expand greatly together.
    if (limits_.maxRatio && total > limits_.ratioFloorSize && total / std::max<std::uint64_t>(stored, 1) >= limits_.maxRatio)
        return Fail(error, "zip content expands out of proportion to its stored size");
    return true;
}

bool ZipArchive::Verify(std::string* error) const {
    if (!CheckEntries(nullptr, error)) return false;
    for (const auto& entry : entries_) {
        if (entry.isDirectory) continue;
        std::string text;
        // The sink throws the data away; reading to the end is what triggers the length and CRC
        // checks.
        if (!StreamEntry(zip_, entry, [](const char*, std::size_t) { return true; }, text)) return Fail(error, text);
    }
    return true;
}

bool ZipArchive::ExtractAll(const std::filesystem::path& folder, std::string* error) const {
    namespace fs = std::filesystem;
    if (folder.empty()) return Fail(error, "no target folder");
    // Check every entry before anything touches the disk.
    std::vector<fs::path> paths;
    if (!CheckEntries(&paths, error)) return false;

    std::error_code ec;
    fs::path target = fs::absolute(folder, ec);
    if (ec) return Fail(error, "bad target folder '" + folder.string() + "'");
    target = target.lexically_normal();
    // "out/maps/" has an empty last part after normalizing. Without this step the staging folder
    // would land inside maps rather than beside it.
    if (!target.has_filename()) target = target.parent_path();
    if (fs::exists(target, ec) && !fs::is_directory(target, ec))
        return Fail(error, "target '" + target.string() + "' is not a folder");
    fs::create_directories(target.parent_path(), ec);
    if (ec) return Fail(error, "cannot create '" + target.parent_path().string() + "': " + ec.message());
    // Being a sibling of the target, staging is normally on the same file system, which the
    // renames below need.
    fs::path staging = target.parent_path() / StagingName(target);
    fs::create_directory(staging, ec);
    if (ec) return Fail(error, "cannot create staging folder: " + ec.message());

    // Removes staging and reports the given text; a failed cleanup does not replace that message.
    // Files already moved into the target stay there.
    auto abandon = [&](std::string text) {
        std::error_code ignored;
        fs::remove_all(staging, ignored);
        return Fail(error, std::move(text));
    };

    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const ZipEntry& entry = entries_[i];
        fs::path out = staging / paths[i];
        if (entry.isDirectory) {
            fs::create_directories(out, ec);
            if (ec) return abandon("cannot create '" + entry.name + "': " + ec.message());
            continue;
        }
        // An archive may hold "a/b.txt" without an entry for "a", so parents are created here as
        // well.
        fs::create_directories(out.parent_path(), ec);
        if (ec) return abandon("cannot create folder for '" + entry.name + "': " + ec.message());
        // Happens when the zip holds both "a/b/c" and a file "a/b".
        if (fs::is_directory(out, ec)) return abandon("entry '" + entry.name + "' clashes with a folder");
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        if (!file) return abandon("cannot write '" + entry.name + "'");
        std::string text;
        bool ok = StreamEntry(
            zip_, entry,
            [&](const char* data, std::size_t n) {
                file.write(data, static_cast<std::streamsize>(n));
                return static_cast<bool>(file);
            },
            text);
        // Closing flushes buffered data, and a full disk may show up only then, so the stream is
        // tested after it.
        file.close();
        if (!ok) return abandon(text);
        if (!file) return abandon("cannot write '" + entry.name + "'");
    }

    // Everything is on disk: move it in.
    if (!fs::exists(target, ec)) {
        // With no target yet, one rename puts the whole tree in place, so a half-filled target is
        // not seen.
        fs::rename(staging, target, ec);
        if (ec) return abandon("cannot move extracted files into '" + target.string() + "': " + ec.message());
        return true;
    }
    for (const auto& child : fs::directory_iterator(staging, ec)) {
        fs::path dest = target / child.path().filename();
        // symlink_status does not follow links: a link at the destination is replaced below,
        // instead of files being merged into the folder it points to.
        if (fs::is_directory(child.path(), ec) && fs::is_directory(fs::symlink_status(dest, ec))) {
            // Merge folders entry by entry so that files already there and not in the zip stay.
            for (auto it = fs::recursive_directory_iterator(child.path(), ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                fs::path rel = fs::relative(it->path(), staging, ec);
                fs::path d = target / rel;
                if (it->is_directory()) {
                    auto st = fs::symlink_status(d, ec);
                    if (fs::is_directory(st)) continue;
                    if (fs::exists(st)) fs::remove_all(d, ec);
                    // Folders are created rather than renamed, since the iterator still has to
                    // walk the staged one. It visits a folder before its contents, so the
                    // destination exists when the files arrive.
                    fs::create_directories(d, ec);
                } else {
                    auto st = fs::symlink_status(d, ec);
                    if (fs::exists(st)) fs::remove_all(d, ec);
                    fs::rename(it->path(), d, ec);
                }
                if (ec) return abandon("cannot move '" + rel.string() + "' into place: " + ec.message());
            }
            if (ec) return abandon("cannot move extracted files: " + ec.message());
            continue;
        }
        // At least one side is not a real folder, so whatever holds the name is removed, including
        // a folder with its contents, and the staged item moves in whole.
        if (fs::exists(fs::symlink_status(dest, ec))) fs::remove_all(dest, ec);
        fs::rename(child.path(), dest, ec);
        if (ec) return abandon("cannot move '" + child.path().filename().string() + "' into place: " + ec.message());
    }
    if (ec) return abandon("cannot move extracted files: " + ec.message());
    // Clears the emptied folders left from merging. A failure here is ignored, as the files are
    // already in place.
    fs::remove_all(staging, ec);
    return true;
}

}  // namespace platform
