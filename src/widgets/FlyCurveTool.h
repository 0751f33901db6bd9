// Flies its own scene object in world or local space eased by the authored curve `Curve`.
// Only the newest flight is remembered; `Dispose()` kills it without completing. Disabling
// does not stop it (a flight ends early only by Dispose or when its object is destroyed).
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Tween.h"

namespace Tovela {

class FlyCurveTool : public Engine::Behaviour {
public:
    using Callback = std::function<void()>;

    template <class B>
    static void Reflect(B& b) { b.Field("Curve", &FlyCurveTool::Curve); }

    Engine::AnimationCurve Curve;
    std::shared_ptr<Engine::Tween> tween;

    void FlyPos(Engine::Vector3 startPos, Engine::Vector3 tarPos, float time, Callback oncomplate = {});
    void FlyLocalPos(Engine::Vector3 startPos, Engine::Vector3 tarPos, float time, Callback oncomplate = {});
    void Dispose();
};

}  // namespace Tovela
