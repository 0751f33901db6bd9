// Flies its own scene object along a quadratic Bézier curve from `start` through the pull of
// `mid` to `end`. The curve is sampled into `count` + 1 points (t = 0, 1/count, … then `end`
// itself) and handed to the tweening library as a world-space path of type `pathType`
// (0 straight segments, 1 Catmull-Rom, 2 cubic Bézier), full 3D mode, resolution 10, eased by
// `ease`. A new flight kills the previous one first; disabling kills it without completing.
// With `count` below 1 the path is the single point `end`: a straight flight there.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace Tovela {

class BezierFly : public Engine::Behaviour {
public:
    using Callback = std::function<void(Engine::Transform*)>;

    static constexpr int kPathResolution = 10;

    static void Reflect(Engine::TypeBuilder<BezierFly>& b) { b.Field("ease", &BezierFly::ease); }

    std::shared_ptr<Engine::Tween> tween;
    Engine::Ease ease = Engine::Ease::Unset;

    // `callBack` receives this object's transform when the flight completes.
    void Fly(Engine::Vector3 start, Engine::Vector3 mid, Engine::Vector3 end, int count, float timeLength, int pathType,
             Callback callBack = {});

    // The points a flight with these arguments goes through.
    static std::vector<Engine::Vector3> Points(Engine::Vector3 start, Engine::Vector3 mid, Engine::Vector3 end, int count);

    void OnDisable() override;

private:
    void Kill();
};

}  // namespace Tovela
