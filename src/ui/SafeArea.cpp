/*
 * Turns the screen size, the safe area and the four limits into a pair of anchors, then hands the
 * fitted rectangle to ScreenBlack. Portrait compares the whole screen's height / width with the
 * limits and adds the safe-area inset afterwards; landscape compares the safe area's own width /
 * height.
 */
#include "ui/SafeArea.h"

#include "platform/engine/Screen.h"
#include "ui/ScreenBlack.h"

using namespace Engine;

void SafeArea::SetLand(bool value) {
    // The limits must change together with the flag, because CheckLogic divides long side by short
    // side according to `island`.
    island = value;
    if (island) {
        Max_Screen_Width = 1080;
        Max_Screen_Hight = 2400;
        Min_Screen_Width = 768;
        Min_Screen_Hight = 1024;
    } else {
        Max_Screen_Width = 2400;
        Max_Screen_Hight = 1080;
        Min_Screen_Width = 1024;
        Min_Screen_Hight = 768;
    }
}

void SafeArea::CheckLogic() {
    RectTransform* rt = rect.Get();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    const Rect safe = Screen::safeArea();
    // A screen or safe area without size has no ratio to fit (and would divide by zero).
    if (!rt || w <= 0 || h <= 0 || safe.width <= 0 || safe.height <= 0 || Max_Screen_Width <= 0 ||
        Min_Screen_Width <= 0 || Max_Screen_Hight <= 0 || Min_Screen_Hight <= 0)
        return;
    Vector2 lo, hi;
    if (island) {
        // With SetLand's portrait values the limits are 2400 / 1080 = 2.22 and 1024 / 768 = 1.33.
        const float M = static_cast<float>(Max_Screen_Hight) / static_cast<float>(Max_Screen_Width);
        const float m = static_cast<float>(Min_Screen_Hight) / static_cast<float>(Min_Screen_Width);
        const float a = h / w;
        // The height the safe area lacks, taken off at both ends: 2280 safe of 2400 gives 0.05, so
        // the anchors run from 0.05 to 0.95.
        const float u = (h - safe.height) / h;
        if (a > M) {
            // Too tall: at ratio 2.5 against 2.22 the margin is (1 - 0.889) / 2 = 0.056 at top and
            // bottom, before `u` is added.
            const float t = (1 - M / a) / 2;
            lo = {0, t + u};
            hi = {1, 1 - t - u};
        } else if (a < m) {
            const float t = (1 - a / m) / 2;
            // Too wide for portrait: at ratio 1.2 against 1.33 each side loses (1 - 0.9) / 2 =
            // 0.05 of the width.
            lo = {t, u};
            hi = {1 - t, 1 - u};
        } else {
            lo = {0, u};
            hi = {1, 1 - u};
        }
    } else {
        const float M = static_cast<float>(Max_Screen_Width) / static_cast<float>(Max_Screen_Hight);
        const float m = static_cast<float>(Min_Screen_Width) / static_cast<float>(Min_Screen_Hight);
        const float a = safe.width / safe.height;
        const float f = safe.width / w;
        if (a > M) {
            const float t = (1 - M / a) / 2;
            lo = {t, 0};
            hi = {1 - t, 1};
        } else if (a < m) {
            const float t = (1 - a / m) / 2;
            lo = {0, t};
            hi = {1, 1 - t};
        } else {
            // Within the limits the missing width is taken off both sides, which keeps the panel
            // centred: f = 0.95 gives 0.05 to 0.95.
            lo = {1 - f, 0};
            hi = {f, 1};
        }
    }
    rt->SetAnchorMin(lo);
    rt->SetAnchorMax(hi);
    // Zero size delta and offsets make the rectangle fill its anchors exactly.
    rt->SetSizeDelta({0, 0});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    ScreenBlack::Instance()->SetRectInfo(rt, island);
}
