#pragma once
// Writing the content tree: files, zip archives with a fixed time stamp (so the same input gives the same
// bytes), and asset packs: a zip holding "index.json" = [{"name","type","file"}] with the main asset first.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tavimo_content {

struct ZipItem {
    std::string name;
    std::vector<uint8_t> bytes;
};

// False with the reason when the archive cannot be written.
bool WriteZip(const std::filesystem::path& file, const std::vector<ZipItem>& items, std::string* why);

class PackBuilder {
public:
    // The first asset added is the pack's main asset. `type` is one of the pack index types.
    void Add(const std::string& name, const std::string& type, const std::string& file, std::vector<uint8_t> bytes);
    bool Write(const std::filesystem::path& file, std::string* why) const;
    nlohmann::json Index() const;
    bool empty() const { return items_.empty(); }

private:
    struct Entry {
        std::string name, type, file;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> items_;
};

// Writes bytes (or text), making the folders; false with the reason on failure.
bool WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes, std::string* why);
bool WriteText(const std::filesystem::path& file, const std::string& text, std::string* why);
std::vector<uint8_t> Bytes(const std::string& text);

}  // namespace tavimo_content
