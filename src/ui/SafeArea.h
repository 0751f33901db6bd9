// The older panel fitter: on every fixed step it anchors its rectangle to the part of the
// screen whose aspect ratio lies between its limits, inside the display's safe area, and has
// ScreenBlack cover the rest. `island` is portrait (SetLand(true) swaps the limits).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RectTransform.h"

class SafeArea : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<SafeArea>& b) {
        b.Field("rect", &SafeArea::rect)
            .Field("island", &SafeArea::island)
            .Field("Max_Screen_Width", &SafeArea::Max_Screen_Width)
            .Field("Max_Screen_Hight", &SafeArea::Max_Screen_Hight)
            .Field("Min_Screen_Width", &SafeArea::Min_Screen_Width)
            .Field("Min_Screen_Hight", &SafeArea::Min_Screen_Hight);
    }

    Engine::Ref<Engine::RectTransform> rect;
    bool island = false;
    int Max_Screen_Width = 2400;
    int Max_Screen_Hight = 1080;
    int Min_Screen_Width = 1024;
    int Min_Screen_Hight = 768;

    void SetLand(bool island);
    void CheckLogic();

    void FixedUpdate() override { CheckLogic(); }
};
