/*
 * Sends levelled messages to a replaceable helper, by default one that writes to the platform log.
 * The facade's calls end in Write, which picks up the current helper each time.
 */
#include "frame/Log.h"

#include "frame/TimeUtils.h"
#include "platform/Log.h"

namespace QFrame {
namespace {

// The current output, made on first use.
std::shared_ptr<Log::ILogHelper>& s_LogHelper() {
    static std::shared_ptr<Log::ILogHelper> helper = std::make_shared<LogHelper>();
    return helper;
}

}  // namespace

void Log::SetLogHelper(std::shared_ptr<ILogHelper> logHelper) { s_LogHelper() = std::move(logHelper); }

void Log::Write(LogLevel level, const std::string& message) {
    // A copy of the shared pointer keeps the helper alive for this call even if SetLogHelper
    // replaces it meanwhile.
    auto helper = s_LogHelper();
    if (!helper) throw std::runtime_error("Log helper is invalid.");
    helper->Log(level, message);
}

std::string LogHelper::GetHead() {
    // Appended, not "[" + text: g++ 12 at -O3 warns falsely (-Wrestrict) about that form.
    std::string head = "[";
    head += DateTime::Now().ToString("yyyy-MM-dd HH:mm:ss fff");
    head += "] ";
    return head;
}

void LogHelper::Log(LogLevel level, const std::string& message) {
    switch (level) {
        case LogLevel::Debug:
        case LogLevel::Info:
            platform::Log::Info(GetHead() + message);
            return;
        case LogLevel::Warning:
            platform::Log::Warning(GetHead() + message);
            return;
        case LogLevel::Error:
            platform::Log::Error(message);
            return;
        // Fatal has no case of its own and lands here, as would a value outside the enum.
        default:
            throw std::runtime_error(message);
    }
}

}  // namespace QFrame
