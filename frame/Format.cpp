/*
 * Expands a format text in one left-to-right pass, replacing each braced item with the text of the
 * argument it indexes. FormatList splits an item into index, alignment and specifier, has
 * ApplySpec turn the argument into text and then pads that text. An item that cannot be parsed, a
 * stray closing brace or an index out of range ends in Bad, so a caller gets either the full text
 * or an exception. The functions share no state.
 */
#include "frame/Format.h"

#include <charconv>
#include <stdexcept>

namespace QFrame {
namespace {

[[noreturn]] void Bad() { throw std::invalid_argument("Input string was not in a correct format."); }

std::string ApplySpec(const FormatArg& arg, std::string_view spec) {
    if (spec.empty()) return arg.text;
    char kind = spec[0];
    // Minus one marks an absent count, which F must tell from an explicit 0: "F" gives two
    // decimals, "F0" none.
    int digits = -1;
    if (spec.size() > 1) {
        // Whatever the letter, the tail must be wholly a number of at most 99, so "x8z" throws.
        // This runs before the switch and so also binds letters that the default case ignores.
        auto rest = spec.substr(1);
        auto [p, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), digits);
        if (ec != std::errc() || p != rest.data() + rest.size() || digits > 99) Bad();
    }
    const int width = digits < 0 ? 0 : digits;
    switch (kind) {
        case 'x':
        case 'X': {
            std::uint64_t bits;
            if (arg.kind == FormatArg::Kind::Signed) bits = static_cast<std::uint64_t>(arg.i);
            else if (arg.kind == FormatArg::Kind::Unsigned) bits = arg.u;
            else Bad();
            // Negative 32-bit values print as their 32-bit pattern, as the hash codes they usually are.
            if (arg.kind == FormatArg::Kind::Signed && arg.i < 0 && arg.i >= INT32_MIN)
                bits = static_cast<std::uint32_t>(arg.i);
            return kind == 'x' ? fmt::format("{:0{}x}", bits, width) : fmt::format("{:0{}X}", bits, width);
        }
        case 'd':
        case 'D':
            if (arg.kind == FormatArg::Kind::Signed) {
                // Adding 1 before negating keeps the lowest 64-bit value from overflowing; the 1
                // is given back as unsigned. The sign goes outside the zero padding, so -5 with D3
                // gives "-005".
                std::string body = fmt::format("{:0{}}", arg.i < 0 ? -(arg.i + 1) + 1ull : static_cast<std::uint64_t>(arg.i), width);
                return arg.i < 0 ? "-" + body : body;
            }
            if (arg.kind == FormatArg::Kind::Unsigned) return fmt::format("{:0{}}", arg.u, width);
            Bad();
        case 'f':
        case 'F': {
            double v = arg.kind == FormatArg::Kind::Real ? arg.d
                       : arg.kind == FormatArg::Kind::Signed ? static_cast<double>(arg.i)
                       : arg.kind == FormatArg::Kind::Unsigned ? static_cast<double>(arg.u)
                                                               : (Bad(), 0.0);
            return fmt::format("{:.{}f}", v, digits < 0 ? 2 : digits);
        }
        default:
            // Other specifiers leave the text form as it is.
            return arg.text;
    }
}

}  // namespace

std::string FormatList(std::string_view format, const std::vector<FormatArg>& args) {
    std::string out;
    out.reserve(format.size() + 16 * args.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out.push_back('}');
                ++i;
                continue;
            }
            Bad();
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        std::size_t close = format.find('}', i);
        if (close == std::string_view::npos) Bad();
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view spec;
        // The colon is split off before the comma, so a comma within the specifier is not read as
        // an alignment. For "{0,8:x4}" and 255 this leaves specifier "x4", alignment 8 and index
        // 0; the text "00ff" then gets four spaces in front.
        if (auto colon = item.find(':'); colon != std::string_view::npos) {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        if (auto comma = item.find(','); comma != std::string_view::npos) {
            auto a = item.substr(comma + 1);
            while (!a.empty() && a.front() == ' ') a.remove_prefix(1);
            auto [p, ec] = std::from_chars(a.data(), a.data() + a.size(), alignment);
            if (ec != std::errc() || p != a.data() + a.size() || alignment > 1000 || alignment < -1000) Bad();
            item = item.substr(0, comma);
        }
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        std::size_t index = 0;
        auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), index);
        if (item.empty() || ec != std::errc() || p != item.data() + item.size() || index >= args.size()) Bad();
        std::string text = ApplySpec(args[index], spec);
        // The width counts bytes, so a multi-byte UTF-8 character takes up more than one place.
        // Longer text is not cut.
        std::size_t w = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
        if (text.size() < w) {
            if (alignment > 0) text.insert(0, w - text.size(), ' ');
            else text.append(w - text.size(), ' ');
        }
        out += text;
        // Resumes at the closing brace; the loop's increment steps past it.
        i = close;
    }
    return out;
}

}  // namespace QFrame
