/*
 * Reads and writes whole files, handles time-stamped names and gathers a text about the machine.
 * The plain writers share WriteAll, which overwrites in place, while WriteTextDurable fills a
 * temporary file beside the target and renames it over the old one. RemoveStaleTemporaries
 * recognises the names of such files and clears those left by other process ids, so the naming in
 * both must stay in step. Failed reads and writes are logged and reported as an empty result or
 * false; ReadText also turns UTF-16 into UTF-8.
 */
#include "frame/FileUtility.h"

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "frame/TimeUtils.h"
#include "platform/Log.h"

namespace Utils {
namespace fs = std::filesystem;

// Optional hook, called with the temporary path once the data is flushed and before the rename. An
// exception derived from std::exception thrown here stands for a process that stops at that point.
std::function<void(const fs::path&)> FileUtility::beforeDurableRename;

namespace {

void LogReadError(const std::string& text) { platform::Log::Error("read file exception => " + text); }

bool WriteAll(const std::string& path, const char* data, std::size_t size, std::string& error) {
    try {
        fs::path p(path);
        if (p.has_parent_path()) fs::create_directories(p.parent_path());
        // Opening with trunc empties an existing file at once, so a failure after this line does
        // not bring the old content back.
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot open '" + path + "': " + std::strerror(errno);
            return false;
        }
        out.write(data, static_cast<std::streamsize>(size));
        // Flushing here brings a late write error into the test below; the stream's destructor
        // would swallow it.
        out.flush();
        if (!out) {
            error = "cannot write '" + path + "'";
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

// UTF-16 code units to UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const std::string& bytes, bool bigEndian) {
    std::string out;
    // Joins two bytes into one code unit: 41 00 in little-endian order gives 0x41. The caller must
    // make sure that i + 1 is in range.
    auto unit = [&](std::size_t i) -> std::uint32_t {
        auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    // Writes one code point in one to four bytes, with six bits in each continuation byte: U+20AC
    // falls in the third case and becomes E2 82 AC.
    auto put = [&](std::uint32_t cp) {
        if (cp < 0x80) out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    };
    // Starts at 2 to skip the byte order mark; an odd byte at the end is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        std::uint32_t u = unit(i);
        // The size test makes sure that a complete second unit follows before it is read.
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            std::uint32_t v = unit(i + 2);
            if (v >= 0xDC00 && v < 0xE000) {
                // Joins the ten low bits of each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra step of 2 then skips the second half.
                put(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
                i += 2;
                continue;
            }
        }
        // Only the lone surrogate is replaced; the unit after it is decoded on its own in the next
        // round.
        put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    return out;
}

bool ReadAll(const std::string& filePath, std::string& out) {
    out.clear();
    try {
        std::error_code ec;
        // Folders and other non-regular files are refused here and reported as not found.
        if (!fs::is_regular_file(filePath, ec)) {
            LogReadError("Could not find file \"" + filePath + "\"");
            return false;
        }
        std::ifstream in(filePath, std::ios::binary);
        if (!in) {
            LogReadError("cannot open \"" + filePath + "\": " + std::strerror(errno));
            return false;
        }
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (in.bad()) {
            LogReadError("cannot read \"" + filePath + "\"");
            // Drops what was read so far, so a caller never sees half a file after a failure.
            out.clear();
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        LogReadError(e.what());
        out.clear();
        return false;
    }
}

}  // namespace

std::string FileUtility::CreateFolder(const std::string& path) {
    // The last part of the path is taken as a file name: "a/b/c.txt" creates and returns "a/b",
    // "a/b" only "a", and "a/b/" gives "a/b". The folder name is returned even when creating it
    // failed.
    fs::path folder = fs::path(path).parent_path();
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (ec) platform::Log::Error("FileUtility.CreateFolder() " + ec.message());
    return folder.string();
}

bool FileUtility::WriteText(const std::string& path, const std::string& content) {
    std::string error;
    if (WriteAll(path, content.data(), content.size(), error)) return true;
    platform::Log::Error("FileUtility.WriteText() Write text exception : " + error);
    return false;
}

bool FileUtility::WriteBytes(const std::string& path, const std::vector<std::uint8_t>& content) {
    std::string error;
    if (WriteAll(path, reinterpret_cast<const char*>(content.data()), content.size(), error)) return true;
    platform::Log::Error("FileUtility.WriteBytes() Write bytes exception : " + error);
    return false;
}

bool FileUtility::WriteTextDurable(const std::string& path, const std::string& content, std::string* error) {
    // Gives the failure exits one form: fill the caller's text if there is one, log it and return
    // false.
    auto fail = [&](std::string text) {
        if (error) *error = text;
        platform::Log::Error("FileUtility.WriteTextDurable() " + text);
        return false;
    };
    fs::path target(path);
    if (target.filename().empty()) return fail("no file name in '" + path + "'");
    std::error_code ec;
    if (target.has_parent_path()) fs::create_directories(target.parent_path(), ec);
    if (ec) return fail("cannot create folder of '" + path + "': " + ec.message());
    std::random_device rd;
    // The temporary file sits in the target's folder because rename can replace a file only within
    // one file system. The process id in its name is what RemoveStaleTemporaries reads later.
    fs::path temp = target;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(rd());
    // O_EXCL makes the call fail if the name already exists, so another writer's file is never
    // reused.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create '" + temp.string() + "': " + std::strerror(errno));
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        // write may take only part of the data, so the loop moves on by what was accepted: 4096 of
        // 10000 bytes leaves 5904. A call interrupted by a signal is simply repeated.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            // The reason is copied first because close and remove may change errno.
            std::string why = std::strerror(errno);
            ::close(fd);
            fs::remove(temp, ec);
            return fail("cannot write '" + temp.string() + "': " + why);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on incomplete content.
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::string why = std::strerror(errno);
        fs::remove(temp, ec);
        return fail("cannot flush '" + temp.string() + "': " + why);
    }
    try {
        if (beforeDurableRename) beforeDurableRename(temp);
    } catch (const std::exception& e) {
        // The process "died" here: the temporary file stays, the old file is intact.
        return fail(std::string("interrupted before replacing '") + path + "': " + e.what());
    }
    // rename swaps the file in one step, so a reader opening the path finds either the old content
    // or the new.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        std::string why = std::strerror(errno);
        fs::remove(temp, ec);
        return fail("cannot replace '" + path + "': " + why);
    }
    // Make the rename itself durable.
    fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The new content is already in place here, so failing to open or flush the folder does not
    // change the result.
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

namespace {
// The temporary name WriteTextDurable gives `fileName`: <fileName>.tmp-<pid>-<number>; the pid, or -1.
long long DurableTemporaryPid(const std::string& name, const std::string& fileName) {
    // With the file name "Character.json", "Character.json.tmp-4321-77" gives 4321, while
    // "Character.json.tmp-4321" and "Character.json.tmp-4321-7-8" give -1.
    const std::string prefix = fileName + ".tmp-";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const std::string rest = name.substr(prefix.size());
    const auto dash = rest.find('-');
    auto digits = [](const std::string& t) {
        // Eighteen digits always fit in a long long, so stoll below cannot overflow.
        return !t.empty() && t.size() <= 18 && std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); });
    };
    if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return -1;
    return std::stoll(rest.substr(0, dash));
}
}  // namespace

int FileUtility::RemoveStaleTemporaries(const std::string& path) {
    const fs::path target(path);
    const std::string fileName = target.filename().string();
    if (fileName.empty()) return 0;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code ec;
    int removed = 0;
    // A folder that cannot be opened, or an error while stepping on, ends the scan; the count so
    // far is returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const long long pid = DurableTemporaryPid(name, fileName);
        // Files with this process's own id are kept, since another thread may still be writing
        // one.
        if (pid < 0 || pid == static_cast<long long>(::getpid())) continue;
        // A separate error code keeps trouble with one file from ending the loop, which stops on
        // ec.
        std::error_code fileError;
        // symlink_status looks at the entry itself, so a symbolic link is passed over even if it
        // points to a regular file.
        if (!fs::is_regular_file(fs::symlink_status(it->path(), fileError))) continue;
        if (fs::remove(it->path(), fileError)) {
            ++removed;
            platform::Log::Info("FileUtility removed the stale temporary file " + it->path().string());
        }
    }
    return removed;
}

std::string FileUtility::ReadText(const std::string& filePath) {
    if (filePath.empty()) return "";
    std::string bytes;
    if (!ReadAll(filePath, bytes)) return "";
    // The leading bytes choose the decoding: a UTF-8 mark is cut off, FF FE means little-endian
    // and FE FF big-endian UTF-16. Text without a mark is returned unchanged. An empty result can
    // mean an empty file or a failed read.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return Utf16ToUtf8(bytes, false);
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') return Utf16ToUtf8(bytes, true);
    return bytes;
}

std::vector<std::uint8_t> FileUtility::ReadBytes(const std::string& filePath) {
    if (filePath.empty()) return {};
    std::string bytes;
    if (!ReadAll(filePath, bytes)) return {};
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool FileUtility::Exists(const std::string& filePath) {
    std::error_code ec;
    // True for regular files only; a folder, an empty path or a failed query gives false.
    return !filePath.empty() && fs::is_regular_file(filePath, ec);
}

bool FileUtility::IsSafeFileName(std::string_view name) {
    // These names are refused because they denote no entry of their own; the loop below refuses
    // both kinds of slash, which would split the name, and the null character, which would end it
    // early in C calls.
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::string TimeStamp::GetTimeStampForFile() { return "_" + QFrame::DateTime::Now().ToString("yyyyMMddHHmmss"); }

bool TimeStamp::EndWithTimeStamp(const std::string& content) {
    // A stamp is 15 characters long, an underscore and the 14 digits that GetTimeStampForFile
    // writes; a change of that format must be made here and in RemoveTimeStampSuffix too.
    if (content.size() < 15) return false;
    std::string_view tail = std::string_view(content).substr(content.size() - 15);
    if (tail[0] != '_') return false;
    // Only digits are checked, not whether they form a real date.
    for (std::size_t i = 1; i < tail.size(); ++i)
        if (tail[i] < '0' || tail[i] > '9') return false;
    return true;
}

std::string TimeStamp::RemoveTimeStampSuffix(const std::string& content) {
    // Removes one stamp at most: "a_00000000000000" becomes "a", and a name without a stamp comes
    // back whole.
    return EndWithTimeStamp(content) ? content.substr(0, content.size() - 15) : content;
}

const std::vector<std::uint8_t>& SystemInfoCollector::GetInfo() {
    // The text is built on the first call and kept for the life of the process, so later calls
    // return the same bytes.
    static const std::vector<std::uint8_t> info = [] {
        utsname u{};
        ::uname(&u);
        // Stays "unknown" when the file cannot be read or has no "model name" line.
        std::string cpu = "unknown";
        std::ifstream cpuinfo("/proc/cpuinfo");
        for (std::string line; std::getline(cpuinfo, line);)
            if (line.rfind("model name", 0) == 0) {
                auto colon = line.find(':');
                if (colon != std::string::npos) cpu = line.substr(colon + 2);
                break;
            }
        long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
        // sysconf returns -1 for a value it cannot give; the memory is then shown as 0.
        double memoryMb = pages > 0 && pageSize > 0 ? static_cast<double>(pages) * pageSize / (1024.0 * 1024.0) : 0;
        std::string text;
        text += fmt::format("OS : {} {}\n", u.sysname, u.release);
        text += fmt::format("Device : {} {}\n", u.machine, u.nodename);
        text += fmt::format("CPU : {} @ 0MHz x {}\n", cpu, std::thread::hardware_concurrency());
        // Megabytes are cut to a whole number before the division: 1536.7 becomes 1536 and prints
        // as 1.50GB.
        text += fmt::format("MEMORY : {:.2f}GB\n", static_cast<double>(static_cast<long long>(memoryMb)) / 1024.0);
        text += "GPU : Mesa llvmpipe 0MB\n";
        text += "Graphics API : OpenGL ES 3, Shader Level : 35\n";
        return std::vector<std::uint8_t>(text.begin(), text.end());
    }();
    return info;
}

}  // namespace Utils
