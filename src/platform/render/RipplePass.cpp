#include "platform/render/RipplePass.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/media/Material.h"

namespace Engine {

namespace {

// The slope is measured over this step (aspect-corrected viewport units), about a hundredth of
// the screen's height: fine enough to follow the profile's crests, coarse enough to smooth the
// 8-bit steps of the profile texture.
constexpr float kStep = 0.01f;
// Viewport units an image is pulled per unit of height difference at refraction strength 1.
constexpr float kRefraction = 0.2f;
// How quickly steep water turns towards the reflection colour.
constexpr float kReflection = 6.0f;

struct Drop {
    float x, y, age;
    float near2, far2;  // squared distances between which the ring (and the slope step) lies
};

struct Setup {
    std::vector<Drop> drops;
    std::vector<float> profile;
    float invSpeed = 0;
    float aspect = 1;
    float scaleX = 1, scaleY = 1;  // _Params2.xy
    float refraction = 0, reflection = 0;
    float seaLevel = -1;
    Color tint;

    float Profile(float phase) const {
        const int n = static_cast<int>(profile.size());
        float x = std::clamp(phase, 0.f, 1.f) * static_cast<float>(n) - 0.5f;
        float fl = std::floor(x);
        int i0 = std::clamp(static_cast<int>(fl), 0, n - 1);
        int i1 = std::clamp(static_cast<int>(fl) + 1, 0, n - 1);
        float t = x - fl;
        return profile[static_cast<size_t>(i0)] + (profile[static_cast<size_t>(i1)] - profile[static_cast<size_t>(i0)]) * t;
    }
    float Height(float px, float py) const {
        float h = 0;
        for (const Drop& d : drops) {
            float dx = px - d.x, dy = py - d.y;
            float dist = std::sqrt(dx * dx + dy * dy);
            h += 2 * (Profile(d.age - dist * invSpeed) - 0.5f);
        }
        return h;
    }
    bool NearAnyRing(float px, float py) const {
        for (const Drop& d : drops) {
            float dx = px - d.x, dy = py - d.y;
            float r2 = dx * dx + dy * dy;
            if (r2 >= d.near2 && r2 <= d.far2) return true;
        }
        return false;
    }
};

// The live droplets and everything the pixels need, or no droplets when nothing would move.
Setup Read(const Material& m) {
    Setup s;
    Vector4 p1 = m.GetVector("_Params1");
    Vector4 p2 = m.GetVector("_Params2");
    s.aspect = p1.x > 0 ? p1.x : 1;
    s.invSpeed = p1.z;
    s.scaleX = p2.x;
    s.scaleY = p2.y;
    s.refraction = p2.z;
    s.reflection = p2.w;
    s.seaLevel = m.GetFloat("_SeaLevel");
    s.tint = m.GetColor("_Reflection");
    auto grad = m.GetTexture("_GradTex");
    // Without a profile, or with waves that stand still, there is nothing to draw.
    if (!grad || !grad->isReadable() || !(s.invSpeed > 0) || !std::isfinite(s.invSpeed)) return s;

    const float reach = kStep * 1.5f;  // the slope samples one step beyond the pixel
    static const char* const kDrops[] = {"_Drop1", "_Drop2", "_Drop3"};
    for (const char* name : kDrops) {
        Vector4 v = m.GetVector(name);
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || v.z < 0) continue;
        // The ring holds the phases 0 to 1 of the profile: distances (age - 1) × speed to age × speed.
        float outer = v.z / s.invSpeed + reach;
        float inner = std::max(0.f, (v.z - 1) / s.invSpeed - reach);
        // The distances from the droplet to the nearest and farthest points of the screen.
        float nx = std::clamp(v.x, 0.f, s.aspect) - v.x, ny = std::clamp(v.y, 0.f, 1.f) - v.y;
        float fx = std::max(std::abs(v.x), std::abs(v.x - s.aspect)), fy = std::max(std::abs(v.y), std::abs(v.y - 1));
        if (std::sqrt(nx * nx + ny * ny) > outer || std::sqrt(fx * fx + fy * fy) < inner) continue;
        s.drops.push_back({v.x, v.y, v.z, inner * inner, outer * outer});
    }
    if (s.drops.empty()) return s;
    s.profile.resize(static_cast<size_t>(grad->width()));
    for (int i = 0; i < grad->width(); ++i) s.profile[static_cast<size_t>(i)] = grad->GetPixel(i, 0).a;
    return s;
}

// Bilinear, clamped at the edges; u and v in viewport units (v up).
void Sample(const uint8_t* src, int stride, int width, int height, float u, float v, float out[4]) {
    float x = std::clamp(u * static_cast<float>(width) - 0.5f, 0.f, static_cast<float>(width - 1));
    float y = std::clamp((1 - v) * static_cast<float>(height) - 0.5f, 0.f, static_cast<float>(height - 1));
    int x0 = static_cast<int>(x), y0 = static_cast<int>(y);
    int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
    float tx = x - static_cast<float>(x0), ty = y - static_cast<float>(y0);
    const uint8_t* r0 = src + static_cast<size_t>(y0) * stride;
    const uint8_t* r1 = src + static_cast<size_t>(y1) * stride;
    const uint8_t *a = r0 + x0 * 4, *b = r0 + x1 * 4, *c = r1 + x0 * 4, *d = r1 + x1 * 4;
    for (int k = 0; k < 4; ++k) {
        float top = a[k] + (b[k] - a[k]) * tx;
        float bottom = c[k] + (d[k] - c[k]) * tx;
        out[k] = top + (bottom - top) * ty;
    }
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

bool RipplePass::AnyDropletAlive(const Material& material) { return !Read(material).drops.empty(); }

void RipplePass::Apply(const uint8_t* source, int sourceStride, uint8_t* destination, int destinationStride, int width,
                       int height, const Material& material) {
    if (width <= 0 || height <= 0) return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    Setup s = Read(material);
    if (s.drops.empty()) {
        for (int row = 0; row < height; ++row)
            std::memcpy(destination + static_cast<size_t>(row) * destinationStride,
                        source + static_cast<size_t>(row) * sourceStride, rowBytes);
        return;
    }
    const float alpha = std::clamp(s.tint.a, 0.f, 1.f);
    const float tint[4] = {std::clamp(s.tint.r, 0.f, 1.f) * alpha * 255, std::clamp(s.tint.g, 0.f, 1.f) * alpha * 255,
                           std::clamp(s.tint.b, 0.f, 1.f) * alpha * 255, alpha * 255};
    for (int row = 0; row < height; ++row) {
        const float v = 1 - (static_cast<float>(row) + 0.5f) / static_cast<float>(height);
        const uint8_t* in = source + static_cast<size_t>(row) * sourceStride;
        uint8_t* out = destination + static_cast<size_t>(row) * destinationStride;
        if (v < s.seaLevel) {
            std::memcpy(out, in, rowBytes);
            continue;
        }
        for (int col = 0; col < width; ++col) {
            const float u = (static_cast<float>(col) + 0.5f) / static_cast<float>(width);
            const float px = u * s.aspect, py = v;
            if (!s.NearAnyRing(px, py)) {
                std::memcpy(out + col * 4, in + col * 4, 4);
                continue;
            }
            const float h = s.Height(px, py);
            const float dx = s.Height(px + kStep, py) - h;
            const float dy = s.Height(px, py + kStep) - h;
            float c[4];
            Sample(source, sourceStride, width, height, u + dx * s.scaleX * s.refraction * kRefraction,
                   v + dy * s.scaleY * s.refraction * kRefraction, c);
            const float steep = std::sqrt(dx * dx + dy * dy) * kReflection;
            const float f = std::clamp(s.reflection * steep * steep, 0.f, 1.f);
            for (int k = 0; k < 4; ++k) out[col * 4 + k] = ToByte(c[k] + (tint[k] - c[k]) * f);
        }
    }
}

void RipplePass::Apply(Frame& frame, PixelRect viewport, const Material& material) {
    const int x0 = std::max(0, viewport.x), y0 = std::max(0, viewport.y);
    const int x1 = std::min(frame.width, viewport.x + viewport.width);
    const int y1 = std::min(frame.height, viewport.y + viewport.height);
    if (x1 <= x0 || y1 <= y0 || !AnyDropletAlive(material)) return;
    const int w = x1 - x0, h = y1 - y0;
    // The camera's image as it was drawn, read while the viewport is written over.
    std::vector<uint8_t> image(static_cast<size_t>(w) * 4 * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(image.data() + static_cast<size_t>(y) * w * 4, frame.row(y0 + y) + x0 * 4, static_cast<size_t>(w) * 4);
    Apply(image.data(), w * 4, frame.row(y0) + x0 * 4, frame.stride, w, h, material);
}

}  // namespace Engine
