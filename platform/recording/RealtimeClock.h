#pragma once
// The recording kit's clock: nanoseconds of engine time since the clock was made. It follows the engine's
// clock (fixed steps give the same stamps on every run; real-time mode follows the wall clock).
#include <cstdint>

namespace platform::recording {

class RealtimeClock {
public:
    RealtimeClock();
    int64_t timestamp() const;

private:
    double start_;
};

}  // namespace platform::recording
