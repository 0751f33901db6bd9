/*
 * Stores colour and alpha keys clamped to 0..1 and sorted, and evaluates both lists with one
 * shared sampling template. The sampling relies on the order that setting the keys establishes.
 */
#include "platform/anim/Gradient.h"

#include <algorithm>

namespace Engine {

namespace {

constexpr size_t kMaxKeys = 8;

template <class K, class V, class Get>
V Sample(const std::vector<K>& keys, float t, GradientMode mode, V fallback, Get get) {
    if (keys.empty()) return fallback;
    // Written as a negation so that a NaN time also lands on the first key.
    if (!(t > keys.front().time)) return get(keys.front());
    if (t >= keys.back().time) return get(keys.back());
    size_t i = 1;
    while (i < keys.size() && keys[i].time < t) ++i;
    const K& a = keys[i - 1];
    const K& b = keys[i];
    // The later key's value fills the stretch before it: with keys at 0 and 0.5, time 0.25 gives
    // the key at 0.5.
    if (mode == GradientMode::Fixed) return get(b);
    const float span = b.time - a.time;
    // With keys at 0.2 and 0.6, time 0.3 gives 0.1 / 0.4 = 0.25.
    const float f = span > 0 ? (t - a.time) / span : 1;
    return get(a) + (get(b) - get(a)) * f;
}

}  // namespace

void Gradient::SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    auto byTime = [](const auto& a, const auto& b) { return a.time < b.time; };
    if (colors.size() > kMaxKeys) colors.resize(kMaxKeys);
    if (alphas.size() > kMaxKeys) alphas.resize(kMaxKeys);
    for (auto& k : colors) k.time = Mathf::Clamp01(k.time);
    for (auto& k : alphas) k.time = Mathf::Clamp01(k.time);
    std::stable_sort(colors.begin(), colors.end(), byTime);
    std::stable_sort(alphas.begin(), alphas.end(), byTime);
    colors_ = std::move(colors);
    alphas_ = std::move(alphas);
}

Color Gradient::Evaluate(float t) const {
    // Gives the template the three operators it needs, without the alpha, which has its own keys.
    struct Rgb {
        float r, g, b;
        Rgb operator+(Rgb o) const { return {r + o.r, g + o.g, b + o.b}; }
        Rgb operator-(Rgb o) const { return {r - o.r, g - o.g, b - o.b}; }
        Rgb operator*(float s) const { return {r * s, g * s, b * s}; }
    };
    const Rgb rgb = Sample(colors_, t, mode, Rgb{1, 1, 1}, [](const GradientColorKey& k) { return Rgb{k.color.r, k.color.g, k.color.b}; });
    const float a = Sample(alphas_, t, mode, 1.f, [](const GradientAlphaKey& k) { return k.alpha; });
    return {rgb.r, rgb.g, rgb.b, a};
}

}  // namespace Engine
