#pragma once
// The engine's random numbers: one generator for the whole app, seeded from the clock at first use unless a
// seed is set (tests and repeatable runs set one).
#include <cstdint>

namespace platform {

class Random {
public:
    // A uniformly drawn integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    static void InitState(uint32_t seed);
};

}  // namespace platform
