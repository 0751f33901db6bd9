/*
 * Converts between straight float colour and the premultiplied bytes a frame stores. Fill goes in
 * through Premultiply; At and ToStraightRgba come back out by dividing by alpha, so the round trip
 * is exact only within 8-bit rounding.
 */
#include "platform/render/Frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Engine {

namespace {

uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); }

}  // namespace

Rgba8 Premultiply(Color c) {
    const float a = std::clamp(c.a, 0.f, 1.f);
    return {Byte(c.r * a), Byte(c.g * a), Byte(c.b * a), Byte(a)};
}

Frame::Frame(int w, int h) : width(std::max(w, 0)), height(std::max(h, 0)), stride(std::max(w, 0) * 4) {
    // The size_t cast comes before the multiplication, so a large frame's byte count is not
    // computed in int.
    pixels.assign(static_cast<size_t>(stride) * height, 0);
}

Rgba8 Frame::PremultipliedAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const uint8_t* p = row(y) + static_cast<size_t>(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Rgba8 Frame::At(int x, int y) const {
    Rgba8 p = PremultipliedAt(x, y);
    if (p.a == 0) return {};
    if (p.a == 255) return p;
    // Adding half of alpha makes the integer division round to nearest: 64 at alpha 128 gives
    // (16320 + 64) / 128 = 128. The cap keeps a colour byte larger than its alpha from wrapping.
    auto un = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255, (v * 255 + p.a / 2) / p.a)); };
    return {un(p.r), un(p.g), un(p.b), p.a};
}

void Frame::Fill(Color c) {
    const Rgba8 p = Premultiply(c);
    for (int y = 0; y < height; ++y) {
        uint8_t* r = row(y);
        for (int x = 0; x < width; ++x) std::memcpy(r + static_cast<size_t>(x) * 4, &p, 4);
    }
}

std::vector<uint8_t> Frame::ToStraightRgba() const {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Rgba8 p = At(x, y);
            std::memcpy(out.data() + (static_cast<size_t>(y) * width + x) * 4, &p, 4);
        }
    return out;
}

}  // namespace Engine
