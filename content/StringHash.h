#pragma once
// The platform string hash that local save names are made of: "<name>_<hash of url+name>". Kept here so the
// generator can name the pre-filled bundle folder the way a download would; the frame's helper layer owns the
// same rule for the app.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavimo_content {

// UTF-16 code units of a UTF-8 text (invalid bytes count as one unit each).
inline std::vector<uint16_t> Utf16Units(std::string_view s) {
    std::vector<uint16_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t n = 1;
        if (c >= 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) | ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            n = 4;
        } else if (c >= 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            n = 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            n = 2;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<uint16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<uint16_t>(cp));
        }
        i += n;
    }
    return out;
}

inline int32_t StringHash(std::string_view s) {
    const auto u = Utf16Units(s);
    uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < u.size(); i += 2) {
        if (u[i] == 0) break;
        h1 = (h1 * 33u) ^ u[i];
        if (i + 1 >= u.size() || u[i + 1] == 0) break;
        h2 = (h2 * 33u) ^ u[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

// "<name>_<hash of url+name>", or "" when either is empty.
inline std::string SaveName(const std::string& url, const std::string& name) {
    if (url.empty() || name.empty()) return {};
    return name + "_" + std::to_string(StringHash(url + name));
}

}  // namespace tavimo_content
