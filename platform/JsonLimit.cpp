/*
 * Refuses JSON that nests too deeply before the parser sees it, then parses without exceptions.
 */
#include "platform/JsonLimit.h"

namespace platform {

bool ParseJsonWithin(std::span<const std::uint8_t> bytes, int maxDepth, nlohmann::json& out, std::string& why) {
    if (!JsonDepthWithin(bytes, maxDepth)) {
        why = "JSON nested too deeply";
        return false;
    }
    out = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    // With exceptions off, broken text yields a discarded value, which `out` then holds.
    if (out.is_discarded()) {
        why = "not valid JSON";
        return false;
    }
    return true;
}

}  // namespace platform
