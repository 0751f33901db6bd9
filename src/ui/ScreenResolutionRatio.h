// Switches the app between landscape (HengPing) and portrait (ShuPing): the screen orientation
// and its auto-rotation permissions, the canvas scalers' reference resolution and match, and the
// older panel fitters' limits. It starts in landscape unless `InitStateHengping` is off.
#pragma once

#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/CanvasScaler.h"
#include "ui/SafeArea.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class ScreenResolutionRatio : public MonoSingleton<ScreenResolutionRatio> {
public:
    static void Reflect(Engine::TypeBuilder<ScreenResolutionRatio>& b) {
        b.Field("testHight", &ScreenResolutionRatio::testHight)
            .Field("testWidth", &ScreenResolutionRatio::testWidth)
            .Field("height", &ScreenResolutionRatio::height)
            .Field("width", &ScreenResolutionRatio::width)
            .Field("standardHight", &ScreenResolutionRatio::standardHight)
            .Field("standardWidth", &ScreenResolutionRatio::standardWidth)
            .Field("canvasScalers", &ScreenResolutionRatio::canvasScalers)
            .Field("safeAreas", &ScreenResolutionRatio::safeAreas)
            .Field("InitStateHengping", &ScreenResolutionRatio::InitStateHengping);
    }

    int testHight = 1080;
    int testWidth = 1920;
    int height = 1080;
    int width = 1920;
    int standardHight = 1920;
    int standardWidth = 1080;
    std::vector<Engine::Ref<Engine::CanvasScaler>> canvasScalers;
    std::vector<Engine::Ref<SafeArea>> safeAreas;
    bool InitStateHengping = true;

    void HengPing();
    void ShuPing();
    void OpenAutoRoation();
    void CloseAutoRoation();
    // Does nothing.
    void ChangeScreen() {}

    void Start() override;

private:
    void Scalers(Engine::Vector2 reference, float match);
    void Fitters(bool island);
};

}  // namespace Tovela
