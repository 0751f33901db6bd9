// A small screen and probes of the drawn frame with a tolerance, so tests look at a few pixels
// that matter rather than at whole pictures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "UiTestScene.h"
#include "platform/engine/Screen.h"
#include "platform/render/SoftwareRenderer.h"

namespace Tovela::Test {

class RenderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Engine::Screen::SetResolution(200, 300);
    }

    Engine::Frame Draw() {
        Engine::Canvas::ForceUpdateCanvases();
        return renderer_.Render();
    }

    Engine::SoftwareRenderer renderer_;
};

// Straight colour at (x, y) from the TOP-left, each channel within `tolerance` of `want`.
inline ::testing::AssertionResult Near(const Engine::Frame& f, int x, int y, Engine::Rgba8 want, int tolerance = 3) {
    const Engine::Rgba8 got = f.At(x, y);
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(got.r) << "," << int(got.g)
                                             << "," << int(got.b) << "," << int(got.a) << ", not " << int(want.r) << ","
                                             << int(want.g) << "," << int(want.b) << "," << int(want.a);
    return ::testing::AssertionSuccess();
}

}  // namespace Tovela::Test
