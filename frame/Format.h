#pragma once
// Text forms of values and the composite formatting of the log and path helpers: "{0}", "{1}" ... are replaced
// by the text forms of the arguments; "{i:x8}" style specifiers format integers (x/X hexadecimal, D decimal,
// with an optional minimum digit count) and reals (F fixed with a digit count); "{i,w}" pads to width w
// (right-aligned, or left-aligned for a negative w); "{{" and "}}" stand for braces.
// A format that does not fit its arguments throws std::invalid_argument("Input string was not in a correct format.").
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <fmt/format.h>

namespace QFrame {

// One formatting argument: its text form, and its number when it is one (for the specifiers).
struct FormatArg {
    enum class Kind { Text, Signed, Unsigned, Real } kind = Kind::Text;
    std::string text;
    std::int64_t i = 0;
    std::uint64_t u = 0;
    double d = 0;
};

template <class T>
concept HasToString = requires(const T& t) {
    { t.ToString() } -> std::convertible_to<std::string>;
};

// The text form of a value: texts unchanged, flags "True"/"False", numbers in their shortest decimal form.
template <class T>
std::string ToText(const T& value) {
    using D = std::decay_t<T>;
    if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<D, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<D, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_arithmetic_v<D>) {
        return fmt::format("{}", value);
    } else if constexpr (std::is_enum_v<D>) {
        return fmt::format("{}", static_cast<std::underlying_type_t<D>>(value));
    } else if constexpr (HasToString<D>) {
        return value.ToString();
    } else {
        static_assert(sizeof(T) == 0, "no text form for this type");
    }
}

template <class T>
FormatArg MakeFormatArg(const T& value) {
    using D = std::decay_t<T>;
    FormatArg arg;
    arg.text = ToText(value);
    if constexpr (std::is_integral_v<D> && !std::is_same_v<D, bool> && !std::is_same_v<D, char>) {
        if constexpr (std::is_signed_v<D>) {
            arg.kind = FormatArg::Kind::Signed;
            arg.i = value;
        } else {
            arg.kind = FormatArg::Kind::Unsigned;
            arg.u = value;
        }
    } else if constexpr (std::is_floating_point_v<D>) {
        arg.kind = FormatArg::Kind::Real;
        arg.d = value;
    }
    return arg;
}

std::string FormatList(std::string_view format, const std::vector<FormatArg>& args);

template <class... A>
std::string Format(std::string_view format, const A&... args) {
    return FormatList(format, std::vector<FormatArg>{MakeFormatArg(args)...});
}

}  // namespace QFrame
