#pragma once
// Parsing outside JSON with a nesting limit. A document nested deeper than the limit is refused before it
// is parsed (deep documents cost stack when parsed, printed or walked); broken text is refused too.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace platform {

// Whether no array or object of `text` opens deeper than `maxDepth` (brackets inside strings are text).
bool JsonDepthWithin(std::span<const uint8_t> text, int maxDepth);
inline bool JsonDepthWithin(std::string_view text, int maxDepth) {
    return JsonDepthWithin(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), maxDepth);
}

// Parses `bytes` into `out`; false with `why` ("JSON nested too deeply", "not valid JSON") otherwise.
bool ParseJsonWithin(std::span<const uint8_t> bytes, int maxDepth, nlohmann::json& out, std::string& why);

}  // namespace platform
