// The seedable random source. Float ranges include both ends; int ranges exclude the maximum.
#pragma once

#include <cstdint>

namespace Engine {

class Random {
public:
    static void InitState(uint32_t seed);
    static float value();  // [0, 1]
    static float Range(float minInclusive, float maxInclusive);
    static int Range(int minInclusive, int maxExclusive);
};

}  // namespace Engine
