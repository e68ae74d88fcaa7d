#pragma once
// Asset packs of an exact size for the download tests: a download counts only when it opens as a pack, so the
// served bodies must be packs while the progress figures stay those of a body of that size.
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "tests/support/ZipMaker.h"

namespace testzip {

// A pack of exactly `size` bytes: index.json naming one text asset, stored uncompressed and padded with
// bytes that depend on `seed` (so a shifted or reordered fragment is caught).
inline std::string PackOfSize(std::size_t size, unsigned seed = 1) {
    static std::atomic<int> counter{0};
    const auto file = std::filesystem::temp_directory_path() /
                      ("tavimo_pack_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".zip");
    const std::string index = R"([{"name":"asset","type":"TextAsset","file":"asset.txt"}])";
    auto make = [&](std::size_t padding) {
        std::string content(padding, '\0');
        unsigned x = seed * 2654435761u + 12345u;
        for (auto& c : content) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
        auto bytes = Make({{"index.json", index, Item::File, true}, {"asset.txt", content, Item::File, true}}, file);
        return std::string(bytes.begin(), bytes.end());
    };
    const std::size_t overhead = make(0).size();
    if (size < overhead) throw std::invalid_argument("a pack is at least " + std::to_string(overhead) + " bytes");
    std::string pack = make(size - overhead);
    std::filesystem::remove(file);
    if (pack.size() != size) throw std::logic_error("pack size drifted");
    return pack;
}

}  // namespace testzip
