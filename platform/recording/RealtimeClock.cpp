/*
 * Subtracts the engine time saved at construction and rounds to whole nanoseconds: 0.5 s gives
 * 500000000.
 */
#include "platform/recording/RealtimeClock.h"

#include <cmath>

#include "platform/Engine.h"

namespace platform::recording {

RealtimeClock::RealtimeClock() : start_(Time::time()) {}

int64_t RealtimeClock::timestamp() const { return std::llround((Time::time() - start_) * 1e9); }

}  // namespace platform::recording
