// Script registrations for the tweening library, its eases and the animation curves.
#include "script/bindings/Bindings.h"

#include "platform/engine/AnimationCurve.h"
#include "platform/lua/LuaClass.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

void RegisterCurves() {
    LuaEnum<WrapMode>("Engine", "WrapMode", "what a curve does before its first and after its last key")
        .Value("Clamp", WrapMode::Clamp)
        .Value("Loop", WrapMode::Loop)
        .Value("PingPong", WrapMode::PingPong);
    LuaEnum<WeightedMode>("Engine", "WeightedMode", "which sides of a key use their weight")
        .Value("None", WeightedMode::None)
        .Value("In", WeightedMode::In)
        .Value("Out", WeightedMode::Out)
        .Value("Both", WeightedMode::Both);
    LuaClass<Keyframe>("Engine", "Keyframe", "one key of a curve: time, value, slopes and weights (a copy in scripts)")
        .Value()
        .Constructor<float, float>("time, value")
        .Constructor<float, float, float, float>("time, value, inTangent, outTangent")
        .Constructor<float, float, float, float, float, float>("time, value, inTangent, outTangent, inWeight, outWeight")
        .Constructor<>()
        .Field("time", &Keyframe::time)
        .Field("value", &Keyframe::value)
        .Field("inTangent", &Keyframe::inTangent)
        .Field("outTangent", &Keyframe::outTangent)
        .Field("inWeight", &Keyframe::inWeight)
        .Field("outWeight", &Keyframe::outWeight)
        .Field("weightedMode", &Keyframe::weightedMode)
        .Operator("__eq", [](const Keyframe& a, const Keyframe& b) { return a == b; });
    LuaClass<AnimationCurve>("Engine", "AnimationCurve",
                             "a keyframed curve of time (a copy in scripts: assign it back to change a component's curve)")
        .Value()
        .Constructor<>()
        .Factory([](std::vector<Keyframe> keys) { return AnimationCurve(std::move(keys)); }, "keys")
        .StaticMethod("Linear", &AnimationCurve::Linear, "timeStart, valueStart, timeEnd, valueEnd")
        .StaticMethod("EaseInOut", &AnimationCurve::EaseInOut, "timeStart, valueStart, timeEnd, valueEnd")
        .StaticMethod("Constant", &AnimationCurve::Constant, "timeStart, timeEnd, value")
        .Method("Evaluate", &AnimationCurve::Evaluate, "time")
        .Method("AddKey", static_cast<int (AnimationCurve::*)(float, float)>(&AnimationCurve::AddKey), "time, value")
        .Method("AddKey", static_cast<int (AnimationCurve::*)(const Keyframe&)>(&AnimationCurve::AddKey), "key")
        .Method("MoveKey", &AnimationCurve::MoveKey, "index, key")
        .Method("RemoveKey", &AnimationCurve::RemoveKey, "index")
        .Method("ClearKeys", &AnimationCurve::ClearKeys)
        // Scripts count keys from 0, as the key methods do.
        .Method("GetKey", [](const AnimationCurve& c, int index) -> std::optional<Keyframe> {
            if (index < 0 || index >= c.length()) return std::nullopt;
            return c[index];
        }, "index")
        .Property("length", &AnimationCurve::length)
        .Property("keys", &AnimationCurve::keys, &AnimationCurve::SetKeys)
        .Field("preWrapMode", &AnimationCurve::preWrapMode)
        .Field("postWrapMode", &AnimationCurve::postWrapMode)
        .Operator("__eq", [](const AnimationCurve& a, const AnimationCurve& b) { return a == b; });
}

}  // namespace

void RegisterTween() { RegisterCurves(); }

}  // namespace Tovela::Bindings
