#pragma once
// The nesting limit of every JSON text that comes from outside (packs, their glTF, host texts, files, server
// replies). Parsing is iterative, but printing, copying and the typed walks of a document recurse, so a text
// nested tens of thousands deep would exhaust the stack; such a text counts as not valid JSON.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// Far above any real document (profiles, lists, replies, pack indexes and glTF nest a handful of levels).
inline constexpr int kJsonMaxDepth = 64;

// Whether no array or object of the text nests deeper than maxDepth; brackets inside strings do not count.
// Says nothing about whether the text is JSON at all.
inline bool JsonDepthWithin(std::string_view text, int maxDepth = kJsonMaxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

inline bool JsonDepthWithin(std::span<const std::uint8_t> bytes, int maxDepth = kJsonMaxDepth) {
    return JsonDepthWithin(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), maxDepth);
}

// Parses `bytes` into `out`; false with `why` ("JSON nested too deeply", "not valid JSON") otherwise.
bool ParseJsonWithin(std::span<const std::uint8_t> bytes, int maxDepth, nlohmann::json& out, std::string& why);

}  // namespace platform
