#pragma once
// The levelled log facade used by the photo booth, the films and the avatar copies, with a replaceable output.
// Debug and Info lines carry a local time head, Warning too; Error lines go without it; Fatal never logs and
// throws the message instead, which callers use to stop an operation.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frame/Format.h"

namespace QFrame {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Fatal = 4 };

class Log {
public:
    class ILogHelper {
    public:
        virtual ~ILogHelper() = default;
        virtual void Log(LogLevel level, const std::string& message) = 0;
    };

    // Replaces the output. A null output makes every later call throw "Log helper is invalid.".
    static void SetLogHelper(std::shared_ptr<ILogHelper> logHelper);

    // (message) passes the text form unchanged; (format, args...) builds it by composite formatting.
    template <class M, class... A>
    static void Debug(const M& message, const A&... args) { Write(LogLevel::Debug, Build(message, args...)); }
    template <class M, class... A>
    static void Info(const M& message, const A&... args) { Write(LogLevel::Info, Build(message, args...)); }
    template <class M, class... A>
    static void Warning(const M& message, const A&... args) { Write(LogLevel::Warning, Build(message, args...)); }
    template <class M, class... A>
    static void Error(const M& message, const A&... args) { Write(LogLevel::Error, Build(message, args...)); }
    template <class M, class... A>
    static void Fatal(const M& message, const A&... args) { Write(LogLevel::Fatal, Build(message, args...)); }

    // The list-of-arguments forms: Info("{0}/{1}", {MakeFormatArg(1), MakeFormatArg("b")}).
    static void Debug(std::string_view format, const std::vector<FormatArg>& args) { Write(LogLevel::Debug, FormatList(format, args)); }
    static void Info(std::string_view format, const std::vector<FormatArg>& args) { Write(LogLevel::Info, FormatList(format, args)); }
    static void Warning(std::string_view format, const std::vector<FormatArg>& args) { Write(LogLevel::Warning, FormatList(format, args)); }
    static void Error(std::string_view format, const std::vector<FormatArg>& args) { Write(LogLevel::Error, FormatList(format, args)); }
    static void Fatal(std::string_view format, const std::vector<FormatArg>& args) { Write(LogLevel::Fatal, FormatList(format, args)); }

    static void Write(LogLevel level, const std::string& message);

private:
    template <class M, class... A>
    static std::string Build(const M& message, const A&... args) {
        if constexpr (sizeof...(A) == 0) return ToText(message);
        else if constexpr (sizeof...(A) == 1 && (std::is_same_v<A, std::vector<FormatArg>> && ...))
            return FormatList(std::string_view(message), args...);  // a named list, not a braced one
        else return Format(std::string_view(message), args...);
    }
};

// The default output: the engine log.
class LogHelper : public Log::ILogHelper {
public:
    // "[yyyy-MM-dd HH:mm:ss fff] " in local time.
    static std::string GetHead();
    void Log(LogLevel level, const std::string& message) override;
};

}  // namespace QFrame
