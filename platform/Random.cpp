/*
 * Draws integers from one Mersenne Twister engine that every caller shares, so each draw moves on
 * the sequence the next caller sees.
 */
#include "platform/Random.h"

#include <chrono>
#include <random>

namespace platform {
namespace {

std::mt19937& Generator() {
    static std::mt19937 g(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return g;
}

}  // namespace

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // The distribution's upper bound is inclusive: Range(0, 3) draws from 0 to 2.
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Generator());
}

void Random::InitState(uint32_t seed) { Generator().seed(seed); }

}  // namespace platform
