/*
 * Measures the nesting of JSON text in one pass without recursion, and parses only what stays
 * within the limit.
 */
#include "platform/JsonLimits.h"

namespace platform {

bool JsonDepthWithin(std::span<const uint8_t> text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (uint8_t c : text) {
        if (inString) {
            // In "a\"[" the escaped quote does not end the string, so the bracket is not counted.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '[' || c == '{') {
            // With maxDepth 1, "[[1]]" fails at its second bracket.
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') --depth;
    }
    return true;
}

bool ParseJsonWithin(std::span<const uint8_t> bytes, int maxDepth, nlohmann::json& out, std::string& why) {
    if (!JsonDepthWithin(bytes, maxDepth)) {
        why = "JSON nested too deeply";
        return false;
    }
    out = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (out.is_discarded()) {
        why = "not valid JSON";
        return false;
    }
    return true;
}

}  // namespace platform
