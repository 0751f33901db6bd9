// FlyTool's four flights eased by an authored curve (`curve` maps progress to eased progress)
// instead of an ease number. Only the newest flight is remembered; disabling kills it without
// completing. A curve without keys leaves the tweening library's default ease.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Tween.h"

namespace Tovela {

class FlyToolAnimationCurve : public Engine::Behaviour {
public:
    using Callback = std::function<void()>;

    template <class B>
    static void Reflect(B& b) { b.Field("curve", &FlyToolAnimationCurve::curve); }

    Engine::AnimationCurve curve;
    std::shared_ptr<Engine::Tween> tween;

    void FlyPos(Engine::Vector3 startPos, Engine::Vector3 tarPos, float time, Callback oncomplate = {});
    void FlyLocalPos(Engine::Vector3 startPos, Engine::Vector3 tarPos, float time, Callback oncomplate = {});
    void FlyTF(Engine::Transform* start, Engine::Transform* tar, float time, Callback oncomplate = {});
    void FlyTFRandom(Engine::Transform* start, Engine::Transform* tar, float time, Callback oncomplate = {});

    void OnDisable() override;

private:
    void Remember(std::shared_ptr<Engine::Tween> flight);
};

}  // namespace Tovela
