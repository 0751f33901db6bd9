// One symbol cell of a Zeus board. An animated overlay (an object carrying a
// SkelecionGraphicUtil) is attached under `rigParent` with AddChild and stays until another
// takes its place: there is no removal, and a later AddChild only re-points `rig` (the
// earlier overlay stays where it is). The overlay operations forward to the overlay's
// SkelecionGraphicUtil and do nothing without an overlay.
//
// `index`, `symbolId`, `tool` and `icon` are kept for the scripts; the cell's own operations
// do not use them.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Image.h"
#include "widgets/FlyTool.h"

namespace Tovela {

class ZeusReelCreator;
class SkelecionGraphicUtil;

class ZeusSymbol : public Engine::Behaviour {
public:
    using Callback = std::function<void()>;

    template <class B>
    static void Reflect(B& b) {
        b.Field("creator", &ZeusSymbol::creator)
            .Field("index", &ZeusSymbol::index)
            .Field("symbolId", &ZeusSymbol::symbolId)
            .Field("tool", &ZeusSymbol::tool)
            .Field("rigParent", &ZeusSymbol::rigParent)
            .Field("rig", &ZeusSymbol::rig)
            .Field("icon", &ZeusSymbol::icon);
    }

    Engine::Ref<ZeusReelCreator> creator;
    int index = -1;
    int symbolId = 0;
    Engine::Ref<FlyTool> tool;
    Engine::Ref<Engine::Transform> rigParent;
    Engine::Ref<Engine::Transform> rig;
    Engine::Ref<Engine::Image> icon;

    // Places `child` under `rigParent` at its origin, unscaled and unturned, and makes it `rig`.
    void AddChild(Engine::Transform* child);
    // Failures (no SkelecionGraphicUtil on the overlay) are ignored.
    void PlayRigAnimation(const std::string& animationName);
    void PauseRigAniamtion();
    // Lifts the first canvas on this cell or below it to sorting order `order`.
    void SetOrder(int order);
    void SetTimes(const std::string& content);
    void FlyPos(Engine::Vector3 tarPos, float time, Callback oncomplate);

private:
    // The overlay's SkelecionGraphicUtil; a warning naming `what` when the overlay has none.
    SkelecionGraphicUtil* Overlay(const char* what) const;
};

}  // namespace Tovela
