/*
 * Builds the offset lists that OffsetTweener runs through. Each list begins and ends with a zero
 * offset, which brings the value back to its start. Counts and non-finite inputs are brought into
 * range before a vector is sized. A shake draws its angles from a generator whose whole state is
 * one local number, so equal arguments, seed included, give equal lists.
 */
#include "platform/tween/OffsetTweener.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;
constexpr int kMaxVibrato = 1000;
constexpr size_t kMaxOffsets = 10000;

uint64_t Next(uint64_t& state) {
    uint64_t x = (state += 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, and scales them to 0 … 1, with 1
// excluded.
double Uniform(uint64_t& state) { return static_cast<double>(Next(state) >> 11) * (1.0 / 9007199254740992.0); }

Vector3 Finite(Vector3 v) {
    auto f = [](float x) { return std::isfinite(x) ? x : 0.f; };
    return {f(v.x), f(v.y), f(v.z)};
}

}  // namespace

std::vector<Vector3> TweenPunchOffsets(Vector3 direction, int vibrato, float elasticity) {
    direction = Finite(direction);
    const int swings = std::clamp(vibrato, 1, kMaxVibrato);
    const float back = std::isfinite(elasticity) ? std::clamp(elasticity, 0.f, 1.f) : 1.f;
    std::vector<Vector3> out;
    out.reserve(static_cast<size_t>(swings) + 2);
    out.push_back({});
    for (int k = 1; k <= swings; ++k) {
        // Four swings have amplitudes 1, 0.75, 0.5 and 0.25; with an elasticity of 0.5 the offsets
        // are 1, -0.375, 0.5 and -0.125 times the direction.
        float amplitude = static_cast<float>(swings - k + 1) / static_cast<float>(swings);
        out.push_back(direction * (k % 2 == 1 ? amplitude : -amplitude * back));
    }
    out.push_back({});
    return out;
}

std::vector<Vector3> TweenShakeOffsets(Vector3 strength, float duration, int vibrato, float randomness, bool fadeOut,
                                       uint64_t seed) {
    strength = Finite(strength);
    const double perSecond = std::clamp(vibrato, 1, kMaxVibrato);
    const double seconds = std::isfinite(duration) && duration > 0 ? duration : 0.0;
    // 10 a second for 0.5 s makes 5 steps, so 4 jolts between the zeros. The minimum of 2 leaves
    // at least one jolt.
    const size_t jolts = std::clamp<size_t>(static_cast<size_t>(std::llround(std::min(perSecond * seconds, 1e6))), 2, kMaxOffsets);
    const double spread = std::isfinite(randomness) ? std::clamp(static_cast<double>(randomness), 0.0, 180.0) : 90.0;
    uint64_t state = seed;
    double angle = Uniform(state) * 360, tilt = Uniform(state) * 360;
    std::vector<Vector3> out;
    out.reserve(jolts + 1);
    out.push_back({});
    for (size_t k = 1; k < jolts; ++k) {
        double amplitude = fadeOut ? 1.0 - static_cast<double>(k) / static_cast<double>(jolts) : 1.0;
        angle += 180 + (Uniform(state) * 2 - 1) * spread;
        tilt += 180 + (Uniform(state) * 2 - 1) * spread;
        Vector3 dir(static_cast<float>(std::cos(angle * kDeg)), static_cast<float>(std::sin(angle * kDeg)),
                    static_cast<float>(std::sin(tilt * kDeg)));
        out.push_back(Vector3::Scale(dir, strength) * static_cast<float>(amplitude));
    }
    out.push_back({});
    return out;
}

}  // namespace Engine
