#pragma once
// What the GIF and movie generators read of the host's answers: the template name of a pack path and the
// decimal numbers of the frame settings.
#include <charconv>
#include <string>

namespace Tavimo::GIF {

// A whole decimal number, or -1 for anything else (a sign, spaces, a fraction, overflow).
inline int ParseWholeNumber(const std::string& text) {
    int v = -1;
    const char* b = text.data();
    const char* e = b + text.size();
    auto [p, ec] = std::from_chars(b, e, v);
    return ec == std::errc() && p == e && v >= 0 ? v : -1;
}

// The last "/"-separated segment (the whole text when it has no "/").
inline std::string LastPathSegment(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace Tavimo::GIF
