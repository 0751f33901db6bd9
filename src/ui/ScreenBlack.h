// The four black bars that go with the older panel fitter (SafeArea): they cover what the
// fitted panel leaves of the screen, half on each side.
#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RectTransform.h"
#include "util/MonoSingleton.h"

class ScreenBlack : public Tovela::MonoSingleton<ScreenBlack> {
public:
    static void Reflect(Engine::TypeBuilder<ScreenBlack>& b) {
        b.Field("left", &ScreenBlack::left)
            .Field("right", &ScreenBlack::right)
            .Field("top", &ScreenBlack::top)
            .Field("bottom", &ScreenBlack::bottom);
    }

    Engine::Ref<Engine::RectTransform> left, right, top, bottom;

    // Sizes the bars from what `safeArea` leaves of the screen; `island` is portrait.
    void SetRectInfo(Engine::RectTransform* safeArea, bool island);
};
