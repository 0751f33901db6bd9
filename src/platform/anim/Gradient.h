// A colour gradient over 0..1: colour keys and alpha keys, each at a time, blended linearly
// between neighbours (or held until the next key in Fixed mode). Outside its keys a gradient
// holds the first or last key. A gradient without keys is white. Used for particle colour
// over lifetime and line colours.
#pragma once

#include <vector>

#include "platform/engine/Math.h"

namespace Engine {

enum class GradientMode { Blend = 0, Fixed = 1 };

struct GradientColorKey {
    Color color;  // alpha ignored
    float time = 0;
    bool operator==(const GradientColorKey&) const = default;
};

struct GradientAlphaKey {
    float alpha = 1;
    float time = 0;
    bool operator==(const GradientAlphaKey&) const = default;
};

class Gradient {
public:
    Gradient() = default;
    Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) { SetKeys(std::move(colors), std::move(alphas)); }

    // Keys are sorted by time; at most 8 of each are kept, as the engines keep.
    void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
    const std::vector<GradientColorKey>& colorKeys() const { return colors_; }
    const std::vector<GradientAlphaKey>& alphaKeys() const { return alphas_; }
    GradientMode mode = GradientMode::Blend;

    Color Evaluate(float time) const;

    bool operator==(const Gradient&) const = default;

private:
    std::vector<GradientColorKey> colors_;
    std::vector<GradientAlphaKey> alphas_;
};

}  // namespace Engine
