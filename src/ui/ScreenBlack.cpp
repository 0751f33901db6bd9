/*
 * Splits the gap between the screen and the panel evenly over opposite bars, and deactivates a
 * pair that has no gap to cover.
 */
#include "ui/ScreenBlack.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

using namespace Engine;

namespace {

void Bar(RectTransform* bar, bool show, RectTransform::Axis axis, float size) {
    if (!bar) return;
    bar->gameObject()->SetActive(show);
    if (show) bar->SetSizeWithCurrentAnchors(axis, size);
}

}  // namespace

void ScreenBlack::SetRectInfo(RectTransform* safeArea, bool island) {
    if (!safeArea) return;
    const Rect r = safeArea->rect();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // With `island` false, a 2400 by 1080 screen and a 1920 by 1080 panel give d1 = 480 and d2 =
    // 0: left and right get 240 each, top and bottom go inactive.
    const float d1 = island ? std::max(0.f, h - r.height) : std::max(0.f, w - r.width);
    const float d2 = island ? std::max(0.f, w - r.width) : std::max(0.f, h - r.height);
    Bar(left.Get(), d1 > 0, RectTransform::Axis::Horizontal, d1 / 2);
    Bar(right.Get(), d1 > 0, RectTransform::Axis::Horizontal, d1 / 2);
    Bar(top.Get(), d2 > 0, RectTransform::Axis::Vertical, d2 / 2);
    Bar(bottom.Get(), d2 > 0, RectTransform::Axis::Vertical, d2 / 2);
}
