/*
 * Draws all values from one shared generator, seeded from the system's random device until
 * InitState() makes the sequence repeatable.
 */
#include "platform/engine/Random.h"

#include <random>

namespace Engine {

namespace {
std::mt19937& Engine() {
    static std::mt19937 engine(std::random_device{}());
    return engine;
}
}  // namespace

void Random::InitState(uint32_t seed) { Engine().seed(seed); }

// The distribution excludes its upper bound, so the bound is the next float above 1, which lets 1
// itself occur.
float Random::value() { return std::uniform_real_distribution<float>(0.f, std::nextafter(1.f, 2.f))(Engine()); }

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive < minInclusive) std::swap(minInclusive, maxInclusive);
    float v = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding in the line above could overshoot the maximum.
    return v > maxInclusive ? maxInclusive : v;
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range gives its minimum without drawing: Range(3, 3) is 3, while Range(0, 3) gives
    // 0, 1 or 2.
    if (maxExclusive <= minInclusive) return minInclusive;
    return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(Engine());
}

}  // namespace Engine
