// The ripple post-effect pass over plain pixel buffers, driven by a material set up as the
// ripple effect component sets it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/media/Material.h"
#include "platform/media/Texture2D.h"
#include "platform/render/RipplePass.h"

using namespace Engine;

namespace {

constexpr int kW = 160, kH = 120;
constexpr int kStride = kW * 4 + 12;  // rows padded, as a frame's may be
constexpr float kAspect = static_cast<float>(kW) / kH;

// A damped oscillation about 0.5, the usual wave profile.
std::shared_ptr<Texture2D> Profile() {
    AnimationCurve wave({{0.00f, 0.50f, 0, 0}, {0.05f, 1.00f, 0, 0}, {0.15f, 0.10f, 0, 0}, {0.25f, 0.80f, 0, 0},
                         {0.35f, 0.30f, 0, 0}, {0.45f, 0.60f, 0, 0}, {0.55f, 0.40f, 0, 0}, {0.65f, 0.55f, 0, 0},
                         {0.75f, 0.46f, 0, 0}, {0.85f, 0.52f, 0, 0}, {0.99f, 0.50f, 0, 0}});
    auto t = Texture2D::Create(2048, 1, TextureFormat::Alpha8, false);
    for (int i = 0; i < 2048; ++i) {
        float v = wave.Evaluate(i / 2048.f);
        t->SetPixel(i, 0, Color{v, v, v, v});
    }
    return t;
}

struct Droplet {
    float x, y, age;  // viewport point, seconds
};

std::shared_ptr<Material> RippleMaterial(std::vector<Droplet> drops, float seaLevel = -1, bool withProfile = true) {
    auto m = Material::Create(std::shared_ptr<Shader>());
    const float waveSpeed = 1.25f;
    static const char* const kNames[] = {"_Drop1", "_Drop2", "_Drop3"};
    drops.resize(3, Droplet{0, 0, 1000});  // resting droplets are far past their wave
    for (int i = 0; i < 3; ++i) m->SetVector(kNames[i], Vector4{drops[i].x * kAspect, drops[i].y, drops[i].age, 0});
    m->SetFloat("_SeaLevel", seaLevel);
    m->SetColor("_Reflection", Color{0.5f, 0.5f, 0.5f, 1});
    m->SetVector("_Params1", Vector4{kAspect, 1, 1 / waveSpeed, 0});
    m->SetVector("_Params2", Vector4{1, 1 / kAspect, 0.5f, 0.7f});
    if (withProfile) m->SetTexture("_GradTex", Profile());
    return m;
}

// Stripes of distinct colours in both directions, so any displacement shows.
std::vector<uint8_t> Pattern() {
    std::vector<uint8_t> p(static_cast<size_t>(kStride) * kH, 0xEE);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint8_t* px = &p[static_cast<size_t>(y) * kStride + x * 4];
            px[0] = static_cast<uint8_t>((x * 37) % 256);
            px[1] = static_cast<uint8_t>((y * 53) % 256);
            px[2] = static_cast<uint8_t>(((x / 3 + y / 3) % 2) * 200);
            px[3] = 255;
        }
    return p;
}

struct Changes {
    int changed = 0;
    float nearest = 1e9f, farthest = 0;  // distances of changed pixels from a point (viewport, aspect-corrected)
    bool upperOnly = true;               // every change above the middle
    bool paddingKept = true;
};

Changes Compare(const std::vector<uint8_t>& in, const std::vector<uint8_t>& out, float cx, float cy) {
    Changes c;
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const uint8_t* a = &in[static_cast<size_t>(y) * kStride + x * 4];
            const uint8_t* b = &out[static_cast<size_t>(y) * kStride + x * 4];
            if (a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3]) continue;
            ++c.changed;
            float u = (x + 0.5f) / kW * kAspect, v = 1 - (y + 0.5f) / kH;
            float d = std::hypot(u - cx * kAspect, v - cy);
            c.nearest = std::min(c.nearest, d);
            c.farthest = std::max(c.farthest, d);
            if (v < 0.5f) c.upperOnly = false;
        }
        for (int k = kW * 4; k < kStride; ++k)
            if (out[static_cast<size_t>(y) * kStride + k] != 0x11) c.paddingKept = false;
    }
    return c;
}

std::vector<uint8_t> Ripple(const Material& m, const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(in.size(), 0x11);
    RipplePass::Apply(in.data(), kStride, out.data(), kStride, kW, kH, m);
    return out;
}

}  // namespace

TEST(RipplePass, LeavesTheImageAsItIsWhileNoDropletIsAlive) {
    auto in = Pattern();
    struct Case {
        const char* what;
        std::shared_ptr<Material> material;
    };
    Case cases[] = {
        {"three resting droplets", RippleMaterial({})},
        // A ring that has travelled past every corner of the screen leaves flat water behind.
        {"a droplet long past its wave", RippleMaterial({{0.5f, 0.5f, 40}})},
        {"no wave profile", RippleMaterial({{0.5f, 0.5f, 0.3f}}, -1, false)},
        {"an empty material", Material::Create(std::shared_ptr<Shader>())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(RipplePass::AnyDropletAlive(*c.material));
        auto out = Ripple(*c.material, in);
        Changes ch = Compare(in, out, 0.5f, 0.5f);
        EXPECT_EQ(ch.changed, 0);
        EXPECT_TRUE(ch.paddingKept);
    }
}

TEST(RipplePass, ADropletDisplacesPixelsOnItsRingOnly) {
    auto in = Pattern();
    // Age 0.3 s at speed 1.25: the ring runs from the front at 0.375 inwards to the centre.
    auto m = RippleMaterial({{0.5f, 0.5f, 0.3f}});
    ASSERT_TRUE(RipplePass::AnyDropletAlive(*m));
    auto out = Ripple(*m, in);
    Changes ch = Compare(in, out, 0.5f, 0.5f);
    EXPECT_GT(ch.changed, kW * kH / 20);
    // Nothing moves ahead of the front (beyond the step the slope is measured over).
    EXPECT_LE(ch.farthest, 0.3f * 1.25f + 0.02f);
    EXPECT_TRUE(ch.paddingKept);
    // The corners lie far ahead of the front.
    EXPECT_EQ(std::memcmp(&in[0], &out[0], 4), 0);
    const size_t last = static_cast<size_t>(kH - 1) * kStride + (kW - 1) * 4;
    EXPECT_EQ(std::memcmp(&in[last], &out[last], 4), 0);
}

TEST(RipplePass, AnOldRingLeavesItsCentreStillAndSeaLevelKeepsTheLowerPartStill) {
    auto in = Pattern();
    // At age 1.2 the profile's end (phase 1) lies 0.16 from the point: inside it the water is flat.
    auto old = Ripple(*RippleMaterial({{0.5f, 0.5f, 1.2f}}), in);
    Changes ring = Compare(in, old, 0.5f, 0.5f);
    EXPECT_GT(ring.changed, 0);
    EXPECT_GE(ring.nearest, (1.2f - 1) * 1.25f - 0.02f);

    auto sea = Ripple(*RippleMaterial({{0.5f, 0.5f, 0.3f}}, 0.5f), in);
    Changes above = Compare(in, sea, 0.5f, 0.5f);
    EXPECT_GT(above.changed, 0);
    EXPECT_TRUE(above.upperOnly);
}
