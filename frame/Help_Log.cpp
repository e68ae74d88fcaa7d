/*
 * Passes debug text on to the platform log at info level.
 */
#include "frame/Help.h"
#include "platform/Log.h"

void Help::DebugLog(const std::string& strLog) { platform::Log::Info(strLog); }
