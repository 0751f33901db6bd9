/*
 * Insets a rectangle once, on Awake, when the screen has one exact pixel size in either
 * orientation. Without a RectTransform or a canvas scaler it leaves the object alone.
 */
#include "ui/AutoSetAnchorPosForIphonex.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void AutoSetAnchorPosForIphonex::Awake() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    Canvas* canvas = mCanvas.Get();
    CanvasScaler* scaler = canvas ? canvas->GetComponent<CanvasScaler>() : nullptr;
    if (!rt || !scaler) return;
    const float R = scaler->referenceResolution().y;
    const int w = Screen::width(), h = Screen::height();
    if (w == 1125 && h == 2436) {
        const float inset = R * 0.054187193f;
        rt->SetOffsetMin({0, inset});
        rt->SetOffsetMax({0, -inset});
    } else if (w == 2436 && h == 1125) {
        // With a reference height of 1125, side is 132 and bottom is 63; the top edge gets no
        // inset.
        const float side = R / 1125.f * 132.f;
        const float bottom = R * 0.056f;
        rt->SetOffsetMin({side, bottom});
        rt->SetOffsetMax({-side, 0});
    }
}
