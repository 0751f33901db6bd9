// Script registrations for the tweening library, its eases and the animation curves.
//
// Every setting returns the tween itself, typed as what it is, so scripts chain:
//   transform:DOMove(Engine.Vector3(0, 5, 0), 1):SetEase(22):OnComplete(function() ... end)
// Getters, setters and custom eases given as Lua functions are called on every step; one that
// raises ends its tween with one logged line. Callbacks that raise are logged and the tween goes on.
#include "script/bindings/Bindings.h"

#include <optional>

#include "platform/engine/AnimationCurve.h"
#include "platform/lua/LuaClass.h"
#include "platform/tween/EaseFactory.h"
#include "platform/tween/EaseManager.h"
#include "platform/tween/PathTweener.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TweenParams.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/tween/TweenVirtual.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"
#include "script/bindings/TweenLuaShortcuts.h"

namespace Tovela::Bindings {

using namespace Engine;
using TweenLua::AddShortcut;

namespace {

// An empty tag type. Nothing creates one; it gives LuaClass a C++ type under which RegisterTweens
// can list the static calls of the same name.
struct TweenSettingsExtensions {};

// Registers the curve types that SetEase, StopMotion and EasedValue accept further down. Keyframe
// and AnimationCurve are values, so scripts work on copies: editing a key that came out of a curve
// leaves the curve alone until the key goes back in with MoveKey, or the whole list through keys.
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
    // The number of arguments picks the constructor: none, two, four or six floats. Three or five
    // fit none of them, so a key with weights has to name both slopes as well. __eq compares
    // contents, which matters because two copies of one key are separate Lua objects and would
    // otherwise count as different.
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
    // AddKey exists twice in C++, so each cast names the signature that is meant; without it the
    // member pointer would be ambiguous. A script can thus add a bare time and value or a complete
    // Keyframe. Assigning keys goes through SetKeys and hands over a whole list, not a single key.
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
            // With three keys, indices 0, 1 and 2 return a copy, while -1 and 3 return an empty
            // optional. The test has to come before c[index], and the empty result lets a script
            // tell a missing key from a real one.
            if (index < 0 || index >= c.length()) return std::nullopt;
            return c[index];
        }, "index")
        .Property("length", &AnimationCurve::length)
        .Property("keys", &AnimationCurve::keys, &AnimationCurve::SetKeys)
        .Field("preWrapMode", &AnimationCurve::preWrapMode)
        .Field("postWrapMode", &AnimationCurve::postWrapMode)
        .Operator("__eq", [](const AnimationCurve& a, const AnimationCurve& b) { return a == b; });
}

// Scripts may use these enums by name or pass the bare number. The numbers come from the C++
// constants, so renumbering one keeps named use working but changes what a bare number such as the
// one in SetEase(22) selects.
void RegisterEnums() {
    LuaEnum<Ease> ease("Engine", "Ease", "ease numbers: 0 the default ease, 1 linear, then in / out / in-out triples");
    // The position in this array is the ease number, so the names must stand in the order of the
    // C++ enum. Counted from 0, entry 22 is InOutCirc, so SetEase(22) and
    // SetEase(Engine.Ease.InOutCirc) mean the same.
    static const char* const names[] = {
        "Unset", "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad", "InCubic", "OutCubic",
        "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InQuint", "OutQuint", "InOutQuint", "InExpo", "OutExpo",
        "InOutExpo", "InCirc", "OutCirc", "InOutCirc", "InElastic", "OutElastic", "InOutElastic", "InBack", "OutBack",
        "InOutBack", "InBounce", "OutBounce", "InOutBounce", "Flash", "InFlash", "OutFlash", "InOutFlash", "INTERNAL_Zero",
        "INTERNAL_Custom"};
    // The loop includes kLastEaseNumber itself and does not look at the size of the array. There
    // are 38 names, indices 0 to 37, so the constant may be at most 37. A new ease needs its name
    // added in the same step, or the read runs past the end.
    for (int i = 0; i <= kLastEaseNumber; ++i) ease.Value(names[i], static_cast<Ease>(i));
    LuaEnum<LoopType>("Engine", "LoopType", "what a tween does between loops")
        .Value("Restart", LoopType::Restart)
        .Value("Yoyo", LoopType::Yoyo)
        .Value("Incremental", LoopType::Incremental);
    LuaEnum<PathType>("Engine", "PathType", "path shapes: 0 straight, 1 Catmull-Rom, 2 cubic Bézier")
        .Value("Linear", PathType::Linear)
        .Value("CatmullRom", PathType::CatmullRom)
        .Value("CubicBezier", PathType::CubicBezier);
    LuaEnum<PathMode>("Engine", "PathMode", "how a path tween turns its object when it looks ahead")
        .Value("Ignore", PathMode::Ignore)
        .Value("Full3D", PathMode::Full3D)
        .Value("TopDown2D", PathMode::TopDown2D)
        .Value("Sidescroller2D", PathMode::Sidescroller2D);
    LuaEnum<RotateMode>("Engine", "RotateMode", "how a rotation tween reaches its end")
        .Value("Fast", RotateMode::Fast)
        .Value("FastBeyond360", RotateMode::FastBeyond360)
        .Value("WorldAxisAdd", RotateMode::WorldAxisAdd)
        .Value("LocalAxisAdd", RotateMode::LocalAxisAdd);
    LuaEnum<ScrambleMode>("Engine", "ScrambleMode", "characters shown for the part of a text still to come")
        .Value("None", ScrambleMode::None)
        .Value("All", ScrambleMode::All)
        .Value("Uppercase", ScrambleMode::Uppercase)
        .Value("Lowercase", ScrambleMode::Lowercase)
        .Value("Numerals", ScrambleMode::Numerals)
        .Value("Custom", ScrambleMode::Custom);
    LuaEnum<UpdateType>("Engine", "UpdateType", "when a tween advances")
        .Value("Normal", UpdateType::Normal)
        .Value("Late", UpdateType::Late)
        .Value("Fixed", UpdateType::Fixed)
        .Value("Manual", UpdateType::Manual);
    LuaEnum<AxisConstraint>("Engine", "AxisConstraint", "the axes a vector tween animates (flags)")
        .Value("None", AxisConstraint::None)
        .Value("X", AxisConstraint::X)
        .Value("Y", AxisConstraint::Y)
        .Value("Z", AxisConstraint::Z)
        .Value("W", AxisConstraint::W);
    LuaEnum<AutoPlay>("Engine", "AutoPlay", "which new tweens play by themselves")
        .Value("None", AutoPlay::None)
        .Value("AutoPlaySequences", AutoPlay::AutoPlaySequences)
        .Value("AutoPlayTweeners", AutoPlay::AutoPlayTweeners)
        .Value("All", AutoPlay::All);
    LuaEnum<LogBehaviour>("Engine", "LogBehaviour", "what the tweening library logs")
        .Value("Default", LogBehaviour::Default)
        .Value("Verbose", LogBehaviour::Verbose)
        .Value("ErrorsOnly", LogBehaviour::ErrorsOnly);
    // The factory fills the struct by position, axis first and snapping second, which ties this
    // line to the member order of VectorOptions.
    LuaClass<VectorOptions>("Engine", "VectorOptions", "axes and snapping of a vector tween")
        .Value()
        .Constructor<>()
        .Factory([](AxisConstraint axis, bool snapping) { return VectorOptions{axis, snapping}; }, "axisConstraint, snapping")
        .Field("axisConstraint", &VectorOptions::axisConstraint)
        .Field("snapping", &VectorOptions::snapping);
}

// ---- Lua functions as getters, setters and eases: errors end the tween (see Tween) ----

// A custom ease raises its error into the tween, which logs it once and is killed, instead of
// logging it on every step and easing as 0.
using LuaEase = LuaRaising<float(float, float, float, float)>;

// Wraps a Lua function as the getter of a tween. The function is copied into the lambda because
// the tween outlives the registration call that received it. Call is used here and not SafeCall,
// so that a Lua error leaves the lambda and reaches the tween.
template <class T>
std::function<T()> Getter(LuaFunction fn) {
    return [fn] { return fn.Call<T>(); };
}
// The counterpart of Getter: the tween passes each new value to the script. Call<void> ignores
// what the script returns, and an error again passes through to the tween.
template <class T>
std::function<void(T)> Setter(LuaFunction fn) {
    return [fn](T v) { fn.Call<void>(v); };
}

// Turns the reference a binding lambda receives into a shared_ptr of the same kind, so the chain
// in Lua goes on with the same object and shares its ownership. shared_from_this may yield a
// pointer to the base type, and the cast brings it back to T; no run-time check is needed because
// t already is a T. The object must be held by a shared_ptr, or shared_from_this throws
// std::bad_weak_ptr.
template <class T>
std::shared_ptr<T> Self(T& t) {
    return std::static_pointer_cast<T>(t.shared_from_this());
}

// Makes the key for calls by target, so that an engine object goes into the same Tweens functions
// as a number or text id does.
TweenId IdOf(const Object* o) { return TweenId::Of(o); }

// The settings every kind of tween takes, each returning the tween as its own kind.
template <class T, class C>
void AddSettings(C& c) {
    using Fn = std::function<void()>;
    // T is the kind every setter returns; C is deduced from the registration object. The set is
    // added separately for Tween, Tweener, PathTweener and Sequence, because a setter inherited
    // from Tween would hand back a Tween and lose the kind that SetLookAt or Append needs. A
    // setting added here reaches all four, but TweenParams keeps its own list.
    c.Method("SetId", [](T& t, int64_t id) { t.SetId(id); return Self(t); }, "id")
        .Method("SetId", [](T& t, Object* id) { t.SetId(static_cast<const Object*>(id)); return Self(t); }, "id")
        .Method("SetId", [](T& t, std::string id) { t.SetId(std::move(id)); return Self(t); }, "id")
        .Method("SetTarget", [](T& t, Object* target) { t.SetTarget(target); return Self(t); }, "target")
        .Method("SetAutoKill", [](T& t, std::optional<bool> on) { t.SetAutoKill(on.value_or(true)); return Self(t); }, "autoKillOnCompletion")
        .Method("SetLoops", [](T& t, int loops) { t.SetLoops(loops); return Self(t); }, "loops")
        .Method("SetLoops", [](T& t, int loops, LoopType type) { t.SetLoops(loops, type); return Self(t); }, "loops, loopType")
        .Method("SetDelay", [](T& t, float s) { t.SetDelay(s); return Self(t); }, "delay")
        .Method("SetEase", [](T& t, Ease e) { t.SetEase(e); return Self(t); }, "ease")
        .Method("SetEase", [](T& t, Ease e, float o) { t.SetEase(e, o); return Self(t); }, "ease, overshootOrAmplitude")
        .Method("SetEase", [](T& t, Ease e, float a, float p) { t.SetEase(e, a, p); return Self(t); }, "ease, amplitude, period")
        .Method("SetEase", [](T& t, const AnimationCurve& curve) { t.SetEase(curve); return Self(t); }, "animCurve")
        .Method("SetEase", [](T& t, LuaEase f) { t.SetEase(std::move(f.fn)); return Self(t); }, "customEase")
        .Method("SetUpdate", [](T& t, bool independent) { t.SetUpdate(independent); return Self(t); }, "isIndependentUpdate")
        .Method("SetUpdate", [](T& t, UpdateType type, std::optional<bool> independent) {
            // A missing second argument is passed on as false. SetUpdate(Engine.UpdateType.Late)
            // therefore does not keep an earlier SetUpdate(true); a script that wants both gives
            // both in one call.
            t.SetUpdate(type, independent.value_or(false));
            return Self(t);
        }, "updateType, isIndependentUpdate")
        .Method("SetTimeScale", [](T& t, float s) { t.SetTimeScale(s); return Self(t); }, "timeScale")
        .Method("SetAs", [](T& t, const std::shared_ptr<Tween>& other) {
            // An empty pointer is skipped, since dereferencing it would be undefined behaviour.
            // The tween is then returned as it was and the chain goes on.
            if (other) t.SetAs(*other);
            return Self(t);
        }, "asTween")
        .Method("SetAs", [](T& t, const std::shared_ptr<TweenParams>& p) {
            if (p) t.SetAs(*p);
            return Self(t);
        }, "tweenParams")
        .Method("OnStart", [](T& t, Fn f) { t.OnStart(std::move(f)); return Self(t); }, "action")
        .Method("OnPlay", [](T& t, Fn f) { t.OnPlay(std::move(f)); return Self(t); }, "action")
        .Method("OnPause", [](T& t, Fn f) { t.OnPause(std::move(f)); return Self(t); }, "action")
        .Method("OnRewind", [](T& t, Fn f) { t.OnRewind(std::move(f)); return Self(t); }, "action")
        .Method("OnUpdate", [](T& t, Fn f) { t.OnUpdate(std::move(f)); return Self(t); }, "action")
        .Method("OnStepComplete", [](T& t, Fn f) { t.OnStepComplete(std::move(f)); return Self(t); }, "action")
        .Method("OnComplete", [](T& t, Fn f) { t.OnComplete(std::move(f)); return Self(t); }, "action")
        .Method("OnKill", [](T& t, Fn f) { t.OnKill(std::move(f)); return Self(t); }, "action");
}

// The settings of single-value tweens.
template <class T, class C>
void AddTweenerSettings(C& c) {
    // The shared settings go in first, with T named explicitly so that they too return the derived
    // kind and can be mixed freely with the ones below.
    AddSettings<T>(c);
    // The defaults differ by setting: From() means not relative, while SetRelative(),
    // SetSpeedBased() and SetSnapping() switch their setting on. An explicit false is kept,
    // because value_or replaces only a missing value. SetOptions has several forms told apart by
    // their arguments: a Boolean, an axis, a VectorOptions, or a Boolean followed by a
    // ScrambleMode.
    c.Method("From", [](T& t, std::optional<bool> relative) { t.From(relative.value_or(false)); return Self(t); }, "isRelative")
        .Method("SetRelative", [](T& t, std::optional<bool> on) { t.SetRelative(on.value_or(true)); return Self(t); }, "isRelative")
        .Method("SetSpeedBased", [](T& t, std::optional<bool> on) { t.SetSpeedBased(on.value_or(true)); return Self(t); }, "isSpeedBased")
        .Method("SetSnapping", [](T& t, std::optional<bool> on) { t.SetSnapping(on.value_or(true)); return Self(t); }, "snapping")
        .Method("SetOptions", [](T& t, bool snapping) { t.SetSnapping(snapping); return Self(t); }, "snapping")
        .Method("SetOptions", [](T& t, AxisConstraint axis, std::optional<bool> snapping) {
            // This form sets both options each time. Without a second argument snapping becomes
            // false, so SetSnapping(true) followed by SetOptions(Engine.AxisConstraint.X) ends
            // without snapping; the other order keeps it.
            t.SetAxisConstraint(axis);
            t.SetSnapping(snapping.value_or(false));
            return Self(t);
        }, "axisConstraint, snapping")
        .Method("SetOptions", [](T& t, const VectorOptions& o) { t.SetOptions(o); return Self(t); }, "vectorOptions")
        // Text tweens: markup kept whole, scrambled characters for the part still to come.
        .Method("SetOptions", [](T& t, bool richText, ScrambleMode mode, std::optional<std::string> chars) {
            // One script call feeds two C++ setters. The mode and its optional characters go to
            // SetScramble together, so a later call replaces both.
            t.SetRichText(richText);
            t.SetScramble(mode, chars.value_or(std::string()));
            return Self(t);
        }, "richTextEnabled, scrambleMode, scrambleChars");
}

// Builds the class tree of the tweens, each base before what derives from it: Tween, then Tweener,
// then PathTweener under Tweener, and Sequence directly under Tween. The registrations are held in
// named variables because AddSettings and AddTweenerSettings continue them through a reference.
void RegisterTweens() {
    // __eq compares addresses, so two Lua handles on one tween are equal, while two tweens with
    // identical settings are not.
    LuaClass<Tween> tween("Engine", "Tween", "a running tween (value, path or sequence); a dead one ignores every call");
    // Methods with an optional flag are wrapped in lambdas, because a member pointer carries no
    // default arguments. Left out, the flags mean: Rewind and Restart include the delay, Complete
    // runs callbacks, Kill does not complete first, Goto does not start playing, and the time
    // queries count loops. The wrapped controls return nothing, so they end a chain.
    tween.Method("Play", &Tween::Play)
        .Method("Pause", &Tween::Pause)
        .Method("TogglePause", &Tween::TogglePause)
        .Method("PlayForward", &Tween::PlayForward)
        .Method("PlayBackwards", &Tween::PlayBackwards)
        .Method("Rewind", [](Tween& t, std::optional<bool> includeDelay) { t.Rewind(includeDelay.value_or(true)); }, "includeDelay")
        .Method("Restart", [](Tween& t, std::optional<bool> includeDelay) { t.Restart(includeDelay.value_or(true)); }, "includeDelay")
        .Method("Complete", [](Tween& t, std::optional<bool> withCallbacks) { t.Complete(withCallbacks.value_or(true)); }, "withCallbacks")
        .Method("Kill", [](Tween& t, std::optional<bool> complete) { t.Kill(complete.value_or(false)); }, "complete")
        .Method("Goto", [](Tween& t, float to, std::optional<bool> andPlay) { t.Goto(to, andPlay.value_or(false)); }, "to, andPlay")
        .Method("IsActive", &Tween::IsActive)
        .Method("IsPlaying", &Tween::IsPlaying)
        .Method("IsComplete", &Tween::IsComplete)
        .Method("IsBackwards", &Tween::IsBackwards)
        .Method("IsInitialized", &Tween::IsInitialized)
        .Method("Elapsed", [](const Tween& t, std::optional<bool> loops) { return t.Elapsed(loops.value_or(true)); }, "includeLoops")
        .Method("Duration", [](const Tween& t, std::optional<bool> loops) { return t.Duration(loops.value_or(true)); }, "includeLoops")
        .Method("ElapsedPercentage", [](const Tween& t, std::optional<bool> loops) { return t.ElapsedPercentage(loops.value_or(true)); },
                "includeLoops")
        .Method("ElapsedDelay", &Tween::ElapsedDelay)
        .Method("Delay", &Tween::Delay)
        .Method("CompletedLoops", &Tween::CompletedLoops)
        .Method("Loops", &Tween::Loops)
        .Property("target", [](const Tween& t) { return t.target(); })
        .Property("timeScale", &Tween::timeScale, [](Tween& t, float s) { t.SetTimeScale(s); })
        .Property("serial", &Tween::serial)
        .Operator("__eq", [](const Tween& a, const Tween& b) { return &a == &b; })
        .Operator("__tostring", [](const Tween& t) { return t.Describe(); });
    // For handles typed as the base class; these setters return a plain Tween.
    AddSettings<Tween>(tween);

    LuaClass<Tweener> tweener("Engine", "Tweener", "a tween of one value");
    tweener.Base<Tween>();
    // Tweener already inherits the setters added to Tween. Adding them again under the same names
    // makes them return a Tweener, so From or SetSpeedBased can still follow SetEase in a chain.
    AddTweenerSettings<Tweener>(tweener);

    LuaClass<PathTweener> path("Engine", "PathTweener", "a transform moved along a path");
    // A single Boolean in SetOptions closes the path here, while AddTweenerSettings, called after
    // this chain, registers another single-Boolean SetOptions for snapping. Mind the order of the
    // two when editing; SetPathClosed and SetSnapping name the settings without that overlap.
    // pathLength is narrowed to float and cannot be assigned.
    path.Base<Tweener>()
        .Method("SetLookAt", [](PathTweener& t, float ahead) { t.SetLookAt(ahead); return Self(t); }, "lookAhead")
        .Method("SetLookAt", [](PathTweener& t, Vector3 point) { t.SetLookAt(point); return Self(t); }, "lookAtPosition")
        .Method("SetLookAt", [](PathTweener& t, Transform* target) { t.SetLookAt(target); return Self(t); }, "lookAtTransform")
        .Method("SetOptions", [](PathTweener& t, bool closed) { t.SetPathClosed(closed); return Self(t); }, "closePath")
        .Method("SetPathClosed", [](PathTweener& t, std::optional<bool> on) { t.SetPathClosed(on.value_or(true)); return Self(t); },
                "closePath")
        .Method("SetConstantSpeed", [](PathTweener& t, std::optional<bool> on) { t.SetConstantSpeed(on.value_or(true)); return Self(t); },
                "constantSpeed")
        .Method("OnWaypointChange", [](PathTweener& t, std::function<void(int)> fn) { t.OnWaypointChange(std::move(fn)); return Self(t); },
                "action")
        .Property("pathLength", [](const PathTweener& t) { return static_cast<float>(t.path().length()); });
    AddTweenerSettings<PathTweener>(path);

    using Fn = std::function<void()>;
    LuaClass<Sequence> seq("Engine", "Sequence", "tweens and callbacks on one timeline");
    // Insert and InsertCallback take the position first: seq:Insert(1.5, t) places t at 1.5, while
    // seq:Append(t) takes no position. Every method here returns the sequence and not the tween
    // just added, so a SetLoops or SetEase later in the chain applies to the sequence.
    seq.Base<Tween>()
        .Method("Append", [](Sequence& s, const std::shared_ptr<Tween>& t) { s.Append(t); return Self(s); }, "t")
        .Method("Prepend", [](Sequence& s, const std::shared_ptr<Tween>& t) { s.Prepend(t); return Self(s); }, "t")
        .Method("Join", [](Sequence& s, const std::shared_ptr<Tween>& t) { s.Join(t); return Self(s); }, "t")
        .Method("Insert", [](Sequence& s, float at, const std::shared_ptr<Tween>& t) { s.Insert(at, t); return Self(s); }, "atPosition, t")
        .Method("AppendInterval", [](Sequence& s, float d) { s.AppendInterval(d); return Self(s); }, "interval")
        .Method("PrependInterval", [](Sequence& s, float d) { s.PrependInterval(d); return Self(s); }, "interval")
        .Method("AppendCallback", [](Sequence& s, Fn f) { s.AppendCallback(std::move(f)); return Self(s); }, "callback")
        .Method("PrependCallback", [](Sequence& s, Fn f) { s.PrependCallback(std::move(f)); return Self(s); }, "callback")
        .Method("InsertCallback", [](Sequence& s, float at, Fn f) { s.InsertCallback(at, std::move(f)); return Self(s); },
                "atPosition, callback");
    // A sequence gets the shared settings but not those of AddTweenerSettings, so From,
    // SetRelative, SetSpeedBased and SetOptions are not registered for it.
    AddSettings<Sequence>(seq);

    using P = TweenParams;
    // Holds settings until SetAs gives them to a tween. The list repeats AddSettings by hand,
    // without SetTimeScale and SetAs, so a setting added there needs a line here too before it can
    // be shared this way. Self is used as on a tween, so these objects must also be held by a
    // shared_ptr.
    LuaClass<P>("Engine", "TweenParams", "settings given to many tweens with SetAs")
        .Constructor<>()
        .Method("Clear", [](P& p) { p.Clear(); return Self(p); })
        .Method("SetId", [](P& p, int64_t id) { p.SetId(id); return Self(p); }, "id")
        .Method("SetId", [](P& p, Object* id) { p.SetId(static_cast<const Object*>(id)); return Self(p); }, "id")
        .Method("SetId", [](P& p, std::string id) { p.SetId(std::move(id)); return Self(p); }, "id")
        .Method("SetTarget", [](P& p, Object* target) { p.SetTarget(target); return Self(p); }, "target")
        .Method("SetAutoKill", [](P& p, std::optional<bool> on) { p.SetAutoKill(on.value_or(true)); return Self(p); }, "autoKillOnCompletion")
        .Method("SetLoops", [](P& p, int loops) { p.SetLoops(loops); return Self(p); }, "loops")
        .Method("SetLoops", [](P& p, int loops, LoopType type) { p.SetLoops(loops, type); return Self(p); }, "loops, loopType")
        .Method("SetDelay", [](P& p, float s) { p.SetDelay(s); return Self(p); }, "delay")
        .Method("SetEase", [](P& p, Ease e) { p.SetEase(e); return Self(p); }, "ease")
        .Method("SetEase", [](P& p, Ease e, float o) { p.SetEase(e, o); return Self(p); }, "ease, overshootOrAmplitude")
        .Method("SetEase", [](P& p, Ease e, float a, float per) { p.SetEase(e, a, per); return Self(p); }, "ease, amplitude, period")
        .Method("SetEase", [](P& p, const AnimationCurve& curve) { p.SetEase(curve); return Self(p); }, "animCurve")
        .Method("SetEase", [](P& p, LuaEase f) { p.SetEase(std::move(f.fn)); return Self(p); }, "customEase")
        .Method("SetUpdate", [](P& p, bool independent) { p.SetUpdate(independent); return Self(p); }, "isIndependentUpdate")
        .Method("SetUpdate", [](P& p, UpdateType type, std::optional<bool> independent) {
            // As on a tween, a missing second argument is passed as false.
            p.SetUpdate(type, independent.value_or(false));
            return Self(p);
        }, "updateType, isIndependentUpdate")
        .Method("OnStart", [](P& p, Fn f) { p.OnStart(std::move(f)); return Self(p); }, "action")
        .Method("OnPlay", [](P& p, Fn f) { p.OnPlay(std::move(f)); return Self(p); }, "action")
        .Method("OnPause", [](P& p, Fn f) { p.OnPause(std::move(f)); return Self(p); }, "action")
        .Method("OnRewind", [](P& p, Fn f) { p.OnRewind(std::move(f)); return Self(p); }, "action")
        .Method("OnUpdate", [](P& p, Fn f) { p.OnUpdate(std::move(f)); return Self(p); }, "action")
        .Method("OnStepComplete", [](P& p, Fn f) { p.OnStepComplete(std::move(f)); return Self(p); }, "action")
        .Method("OnComplete", [](P& p, Fn f) { p.OnComplete(std::move(f)); return Self(p); }, "action")
        .Method("OnKill", [](P& p, Fn f) { p.OnKill(std::move(f)); return Self(p); }, "action");

    // The settings again as static calls with the tween first, for scripts written that way.
    auto ext = LuaClass<TweenSettingsExtensions>("Engine", "TweenSettingsExtensions",
                                                 "the tween settings as static calls, tween first")
                   .Static();
    // Each static call changes the tween only if there is one and returns the pointer it was
    // given, so an empty tween passes through nested calls unchanged. Fewer forms exist than on
    // the tween itself: SetId takes text only, and SetEase takes an ease or a curve.
    ext.StaticMethod("SetEase", [](const std::shared_ptr<Tween>& t, Ease e) {
           if (t) t->SetEase(e);
           return t;
       }, "t, ease")
        .StaticMethod("SetEase", [](const std::shared_ptr<Tween>& t, const AnimationCurve& c) {
            if (t) t->SetEase(c);
            return t;
        }, "t, animCurve")
        .StaticMethod("SetLoops", [](const std::shared_ptr<Tween>& t, int loops, std::optional<LoopType> type) {
            // A missing loop type keeps the current one: on a tween set to Yoyo, SetLoops(t, 3)
            // passes Yoyo again. t->loopType() is evaluated even when the script gives a type,
            // because value_or is an ordinary call, so it must stay behind the null test.
            if (t) t->SetLoops(loops, type.value_or(t->loopType()));
            return t;
        }, "t, loops, loopType")
        .StaticMethod("SetDelay", [](const std::shared_ptr<Tween>& t, float d) {
            if (t) t->SetDelay(d);
            return t;
        }, "t, delay")
        .StaticMethod("SetId", [](const std::shared_ptr<Tween>& t, std::string id) {
            if (t) t->SetId(std::move(id));
            return t;
        }, "t, id")
        .StaticMethod("SetUpdate", [](const std::shared_ptr<Tween>& t, bool independent) {
            if (t) t->SetUpdate(independent);
            return t;
        }, "t, isIndependentUpdate")
        .StaticMethod("OnComplete", [](const std::shared_ptr<Tween>& t, Fn f) {
            if (t) t->OnComplete(std::move(f));
            return t;
        }, "t, action")
        .StaticMethod("OnUpdate", [](const std::shared_ptr<Tween>& t, Fn f) {
            if (t) t->OnUpdate(std::move(f));
            return t;
        }, "t, action")
        .StaticMethod("OnKill", [](const std::shared_ptr<Tween>& t, Fn f) {
            if (t) t->OnKill(std::move(f));
            return t;
        }, "t, action");
}

void RegisterTweensApi() {
    using Fn = std::function<void()>;
    // To is registered once per value type, and the end value shows which one is meant: a Vector3
    // goes with a getter that returns a Vector3 and a setter that receives one. Getter, setter and
    // end type have to be changed together. The static fields at the end are library-wide
    // settings, so a script that assigns one affects the C++ side too.
    LuaClass<Tweens>("Engine", "Tweens", "the tweening library: value tweens, sequences, calls by target or id, settings")
        .Static()
        .StaticMethod("To", [](LuaFunction g, LuaFunction s, float end, float d) {
            // With a getter that returns 0, an end of 10 and a duration of 2, the script's setter
            // receives floats on the way from 0 to 10.
            return Tweens::To(Getter<float>(g), Setter<float>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("To", [](LuaFunction g, LuaFunction s, Vector2 end, float d) {
            return Tweens::To(Getter<Vector2>(g), Setter<Vector2>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("To", [](LuaFunction g, LuaFunction s, Vector3 end, float d) {
            return Tweens::To(Getter<Vector3>(g), Setter<Vector3>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("To", [](LuaFunction g, LuaFunction s, Vector4 end, float d) {
            return Tweens::To(Getter<Vector4>(g), Setter<Vector4>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("To", [](LuaFunction g, LuaFunction s, Color end, float d) {
            return Tweens::To(Getter<Color>(g), Setter<Color>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("To", [](LuaFunction g, LuaFunction s, Quaternion end, float d) {
            return Tweens::To(Getter<Quaternion>(g), Setter<Quaternion>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("To", [](LuaFunction g, LuaFunction s, std::string end, float d) {
            return Tweens::To(Getter<std::string>(g), Setter<std::string>(s), std::move(end), d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("ToInt", [](LuaFunction g, LuaFunction s, int end, float d) {
            // Has a name of its own because a Lua number already fits To with a float. Here the
            // setter receives whole numbers, which suits a counter or an index.
            return Tweens::To(Getter<int>(g), Setter<int>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("ToAlpha", [](LuaFunction g, LuaFunction s, float end, float d) {
            // The getter and setter exchange a whole Color, although the end value is a single
            // number, the alpha to reach.
            return Tweens::ToAlpha(Getter<Color>(g), Setter<Color>(s), end, d);
        }, "getter, setter, endValue, duration")
        .StaticMethod("ToAxis", [](LuaFunction g, LuaFunction s, float end, float d, std::optional<AxisConstraint> axis) {
            // Like ToAlpha, one number is the goal while a whole Vector3 goes through the getter
            // and setter. Without an axis it is X.
            return Tweens::ToAxis(Getter<Vector3>(g), Setter<Vector3>(s), end, d, axis.value_or(AxisConstraint::X));
        }, "getter, setter, endValue, duration, axisConstraint")
        .StaticMethod("Punch", [](LuaFunction g, LuaFunction s, Vector3 dir, float d, std::optional<int> vibrato,
                                  std::optional<float> elasticity) {
            // Left out, vibrato is 10 and elasticity 1. The DOPunch shortcuts write the same
            // numbers out for themselves, so a change here does not reach them.
            return Tweens::Punch(Getter<Vector3>(g), Setter<Vector3>(s), dir, d, vibrato.value_or(10), elasticity.value_or(1));
        }, "getter, setter, direction, duration, vibrato, elasticity")
        .StaticMethod("Shake", [](LuaFunction g, LuaFunction s, float d, Vector3 strength, std::optional<int> vibrato,
                                  std::optional<float> randomness, std::optional<bool> fadeOut) {
            // The duration comes before the strength here, whereas Punch takes its direction
            // first. Missing values become vibrato 10, randomness 90 and fading out; the DOShake
            // shortcuts repeat these numbers.
            return Tweens::Shake(Getter<Vector3>(g), Setter<Vector3>(s), d, strength, vibrato.value_or(10),
                                 randomness.value_or(90), fadeOut.value_or(true));
        }, "getter, setter, duration, strength, vibrato, randomness, fadeOut")
        .StaticMethod("Sequence", [] { return Tweens::Sequence(); })
        // By target (an engine object), a number id or a text id.
        .StaticMethod("Kill", [](Object* o, std::optional<bool> c) { return Tweens::Kill(IdOf(o), c.value_or(false)); }, "targetOrId, complete")
        .StaticMethod("Kill", [](int64_t id, std::optional<bool> c) { return Tweens::Kill(TweenId::Of(id), c.value_or(false)); }, "targetOrId, complete")
        .StaticMethod("Kill", [](std::string id, std::optional<bool> c) { return Tweens::Kill(TweenId::Of(std::move(id)), c.value_or(false)); },
                      "targetOrId, complete")
        .StaticMethod("Complete", [](Object* o, std::optional<bool> cb) { return Tweens::Complete(IdOf(o), cb.value_or(true)); }, "targetOrId, withCallbacks")
        .StaticMethod("Complete", [](int64_t id, std::optional<bool> cb) { return Tweens::Complete(TweenId::Of(id), cb.value_or(true)); },
                      "targetOrId, withCallbacks")
        .StaticMethod("Complete", [](std::string id, std::optional<bool> cb) {
            // The text is moved into the TweenId and not read again. Callbacks run unless the
            // script passes false, while Kill leaves tweens uncompleted by default: Kill("intro")
            // ends the tweens with that id as they are, and Complete("intro") finishes them with
            // their callbacks.
            return Tweens::Complete(TweenId::Of(std::move(id)), cb.value_or(true));
        }, "targetOrId, withCallbacks")
        .StaticMethod("Pause", [](Object* o) { return Tweens::Pause(IdOf(o)); }, "targetOrId")
        .StaticMethod("Pause", [](int64_t id) { return Tweens::Pause(TweenId::Of(id)); }, "targetOrId")
        .StaticMethod("Pause", [](std::string id) { return Tweens::Pause(TweenId::Of(std::move(id))); }, "targetOrId")
        .StaticMethod("Play", [](Object* o) { return Tweens::Play(IdOf(o)); }, "targetOrId")
        .StaticMethod("Play", [](int64_t id) { return Tweens::Play(TweenId::Of(id)); }, "targetOrId")
        .StaticMethod("Play", [](std::string id) { return Tweens::Play(TweenId::Of(std::move(id))); }, "targetOrId")
        .StaticMethod("TogglePause", [](Object* o) { return Tweens::TogglePause(IdOf(o)); }, "targetOrId")
        .StaticMethod("TogglePause", [](int64_t id) { return Tweens::TogglePause(TweenId::Of(id)); }, "targetOrId")
        .StaticMethod("TogglePause", [](std::string id) { return Tweens::TogglePause(TweenId::Of(std::move(id))); }, "targetOrId")
        .StaticMethod("Restart", [](Object* o) { return Tweens::Restart(IdOf(o)); }, "targetOrId")
        .StaticMethod("Restart", [](int64_t id) { return Tweens::Restart(TweenId::Of(id)); }, "targetOrId")
        .StaticMethod("Restart", [](std::string id) { return Tweens::Restart(TweenId::Of(std::move(id))); }, "targetOrId")
        .StaticMethod("Rewind", [](Object* o) { return Tweens::Rewind(IdOf(o)); }, "targetOrId")
        .StaticMethod("Rewind", [](int64_t id) { return Tweens::Rewind(TweenId::Of(id)); }, "targetOrId")
        .StaticMethod("Rewind", [](std::string id) { return Tweens::Rewind(TweenId::Of(std::move(id))); }, "targetOrId")
        .StaticMethod("Goto", [](Object* o, float to, std::optional<bool> play) { return Tweens::Goto(IdOf(o), to, play.value_or(false)); },
                      "targetOrId, to, andPlay")
        .StaticMethod("Goto", [](int64_t id, float to, std::optional<bool> play) {
            // andPlay is false by default here, in the Tween method and in DOGoto alike, so a jump
            // does not ask for playback unless the script does.
            return Tweens::Goto(TweenId::Of(id), to, play.value_or(false));
        }, "targetOrId, to, andPlay")
        .StaticMethod("Goto", [](std::string id, float to, std::optional<bool> play) {
            return Tweens::Goto(TweenId::Of(std::move(id)), to, play.value_or(false));
        }, "targetOrId, to, andPlay")
        .StaticMethod("IsTweening", [](Object* o, std::optional<bool> p) { return Tweens::IsTweening(IdOf(o), p.value_or(false)); },
                      "targetOrId, alsoCheckIfIsPlaying")
        .StaticMethod("IsTweening", [](int64_t id, std::optional<bool> p) { return Tweens::IsTweening(TweenId::Of(id), p.value_or(false)); },
                      "targetOrId, alsoCheckIfIsPlaying")
        .StaticMethod("IsTweening", [](std::string id, std::optional<bool> p) {
            // By default the flag is false, so the question is only whether there is a tween with
            // this key; a script passes true to have the playing state checked too.
            return Tweens::IsTweening(TweenId::Of(std::move(id)), p.value_or(false));
        }, "targetOrId, alsoCheckIfIsPlaying")
        .StaticMethod("TweensById", [](int64_t id) { return Tweens::TweensById(TweenId::Of(id)); }, "id")
        .StaticMethod("TweensById", [](std::string id) { return Tweens::TweensById(TweenId::Of(std::move(id))); }, "id")
        .StaticMethod("TweensByTarget", [](Object* o) { return Tweens::TweensByTarget(o); }, "target")
        .StaticMethod("PlayingTweens", &Tweens::PlayingTweens)
        .StaticMethod("KillAll", [](std::optional<bool> c) { return Tweens::KillAll(c.value_or(false)); }, "complete")
        .StaticMethod("CompleteAll", [](std::optional<bool> cb) { return Tweens::CompleteAll(cb.value_or(true)); }, "withCallbacks")
        .StaticMethod("PauseAll", &Tweens::PauseAll)
        .StaticMethod("PlayAll", &Tweens::PlayAll)
        .StaticMethod("RestartAll", [](std::optional<bool> d) { return Tweens::RestartAll(d.value_or(true)); }, "includeDelay")
        .StaticMethod("RewindAll", [](std::optional<bool> d) { return Tweens::RewindAll(d.value_or(true)); }, "includeDelay")
        .StaticMethod("TotalActiveTweens", &Tweens::TotalActiveTweens)
        .StaticMethod("TotalPlayingTweens", &Tweens::TotalPlayingTweens)
        .StaticMethod("ManualUpdate", &Tweens::ManualUpdate, "deltaTime, unscaledDeltaTime")
        .StaticField("timeScale", &Tweens::timeScale)
        .StaticField("defaultEaseType", &Tweens::defaultEaseType)
        .StaticField("defaultEaseOvershootOrAmplitude", &Tweens::defaultEaseOvershootOrAmplitude)
        .StaticField("defaultEasePeriod", &Tweens::defaultEasePeriod)
        .StaticField("defaultAutoKill", &Tweens::defaultAutoKill)
        .StaticField("defaultAutoPlay", &Tweens::defaultAutoPlay)
        .StaticField("defaultLoopType", &Tweens::defaultLoopType)
        .StaticField("defaultUpdateType", &Tweens::defaultUpdateType)
        .StaticField("defaultTimeScaleIndependent", &Tweens::defaultTimeScaleIndependent)
        .StaticField("logBehaviour", &Tweens::logBehaviour);

    LuaClass<EaseManager>("Engine", "EaseManager", "the easing equations")
        .Static()
        .StaticMethod("Evaluate", [](Ease e, float time, float duration, std::optional<float> o, std::optional<float> p) {
            // A missing overshoot or amplitude comes from the constant kDefaultOvershoot, a
            // missing period is 0. The static field Tweens.defaultEaseOvershootOrAmplitude is not
            // consulted, so a script that changed that default has to pass its value here itself.
            return EaseManager::Evaluate(e, time, duration, o.value_or(EaseManager::kDefaultOvershoot), p.value_or(0));
        }, "ease, time, duration, overshootOrAmplitude, period");
    // motionFps comes first in each form, followed by an ease, a curve or a Lua function. The
    // function is taken as LuaEase, so its errors are raised as they are for SetEase. Without an
    // ease the first form passes Ease::Unset.
    LuaClass<EaseFactory>("Engine", "EaseFactory", "eases made from other eases")
        .Static()
        .StaticMethod("StopMotion", [](int fps, std::optional<Ease> e) { return EaseFactory::StopMotion(fps, e.value_or(Ease::Unset)); },
                      "motionFps, ease")
        .StaticMethod("StopMotion", [](int fps, const AnimationCurve& c) { return EaseFactory::StopMotion(fps, c); }, "motionFps, animCurve")
        .StaticMethod("StopMotion", [](int fps, LuaEase f) { return EaseFactory::StopMotion(fps, std::move(f.fn)); },
                      "motionFps, customEase");
    LuaClass<TweenVirtual>("Engine", "TweenVirtual", "tweens of no object: a value to a callback, a delayed call, an eased value")
        .Static()
        .StaticMethod("Float", [](float from, float to, float d, std::function<void(float)> fn) {
            // No getter is needed because the start value is given; the script function only
            // receives values. It is moved on, since fn is this lambda's own copy.
            return TweenVirtual::Float(from, to, d, std::move(fn));
        }, "from, to, duration, onVirtualUpdate")
        .StaticMethod("Vector3", [](Vector3 from, Vector3 to, float d, std::function<void(Vector3)> fn) {
            // Inside TweenVirtual the name Vector3 is also a function, hence the qualified call;
            // the parameters are the engine's vector type.
            return TweenVirtual::Vector3(from, to, d, std::move(fn));
        }, "from, to, duration, onVirtualUpdate")
        .StaticMethod("DelayedCall", [](float delay, Fn fn, std::optional<bool> ignoreTimeScale) {
            // True when left out, so DelayedCall(2, f) counts unscaled time and still fires while
            // the time scale is 0. A delay that should slow down or stop with the game needs an
            // explicit false.
            return TweenVirtual::DelayedCall(delay, std::move(fn), ignoreTimeScale.value_or(true));
        }, "delay, callback, ignoreTimeScale")
        .StaticMethod("EasedValue", [](float from, float to, float pct, Ease e, std::optional<float> o, std::optional<float> p) {
            // Answers with one value and leaves no tween to manage. Missing overshoot and period
            // are filled in as in EaseManager.Evaluate.
            return TweenVirtual::EasedValue(from, to, pct, e, o.value_or(EaseManager::kDefaultOvershoot), p.value_or(0));
        }, "from, to, lifetimePercentage, easeType, overshootOrAmplitude, period")
        .StaticMethod("EasedValue", [](float from, float to, float pct, const AnimationCurve& c) {
            return TweenVirtual::EasedValue(from, to, pct, c);
        }, "from, to, lifetimePercentage, easeCurve");
}

void RegisterShortcuts() {
    // The class is set up before the first AddShortcut. Each AddShortcut names the component type,
    // the script name and a lambda whose first parameter is the component, so a script can write
    // transform:DOMove(v, 1) or ShortcutExtensions.DOMove(transform, v, 1). The lambdas turn the
    // reference into the pointer that TweenShortcuts takes.
    LuaClass<TweenLua::ShortcutExtensions>("Engine", "ShortcutExtensions",
                                           "every tween shortcut as a static call, object first")
        .Static();
    using S = TweenShortcuts;
    using Opt = std::optional<bool>;
    // snapping is false unless given, here and in the other move shortcuts, local and anchored
    // ones included.
    AddShortcut<Transform>("DOMove", [](Transform& t, Vector3 v, float d, Opt snap) { return S::DOMove(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    AddShortcut<Transform>("DOMoveX", [](Transform& t, float v, float d, Opt snap) { return S::DOMoveX(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    AddShortcut<Transform>("DOMoveY", [](Transform& t, float v, float d, Opt snap) { return S::DOMoveY(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    AddShortcut<Transform>("DOMoveZ", [](Transform& t, float v, float d, Opt snap) { return S::DOMoveZ(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    AddShortcut<Transform>("DOLocalMove",
                           [](Transform& t, Vector3 v, float d, Opt snap) { return S::DOLocalMove(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    AddShortcut<Transform>("DOLocalMoveX",
                           [](Transform& t, float v, float d, Opt snap) { return S::DOLocalMoveX(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    AddShortcut<Transform>("DOLocalMoveY",
                           [](Transform& t, float v, float d, Opt snap) { return S::DOLocalMoveY(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    AddShortcut<Transform>("DOLocalMoveZ",
                           [](Transform& t, float v, float d, Opt snap) { return S::DOLocalMoveZ(&t, v, d, snap.value_or(false)); },
                           "endValue, duration, snapping");
    // Without a mode the rotation uses RotateMode::Fast. DOLocalRotate has the same default, so
    // changing a script from one to the other does not change how the end is reached.
    AddShortcut<Transform>("DORotate", [](Transform& t, Vector3 v, float d, std::optional<RotateMode> m) {
        return S::DORotate(&t, v, d, m.value_or(RotateMode::Fast));
    }, "endValue, duration, mode");
    AddShortcut<Transform>("DOLocalRotate", [](Transform& t, Vector3 v, float d, std::optional<RotateMode> m) {
        return S::DOLocalRotate(&t, v, d, m.value_or(RotateMode::Fast));
    }, "endValue, duration, mode");
    AddShortcut<Transform>("DORotateQuaternion", [](Transform& t, Quaternion q, float d) { return S::DORotateQuaternion(&t, q, d); },
                           "endValue, duration");
    AddShortcut<Transform>("DOLocalRotateQuaternion",
                           [](Transform& t, Quaternion q, float d) { return S::DOLocalRotateQuaternion(&t, q, d); }, "endValue, duration");
    AddShortcut<Transform>("DOScale", [](Transform& t, Vector3 v, float d) { return S::DOScale(&t, v, d); }, "endValue, duration");
    // The second DOScale takes one number in place of a vector; the type of the first script
    // argument tells the two apart.
    AddShortcut<Transform>("DOScale", [](Transform& t, float v, float d) { return S::DOScale(&t, v, d); }, "endValue, duration");
    AddShortcut<Transform>("DOScaleX", [](Transform& t, float v, float d) { return S::DOScaleX(&t, v, d); }, "endValue, duration");
    AddShortcut<Transform>("DOScaleY", [](Transform& t, float v, float d) { return S::DOScaleY(&t, v, d); }, "endValue, duration");
    AddShortcut<Transform>("DOScaleZ", [](Transform& t, float v, float d) { return S::DOScaleZ(&t, v, d); }, "endValue, duration");
    // In the punch shortcuts v is the vibrato and e the elasticity, while in the shortcuts above v
    // is the end value. DOPunchPosition(p, 0.5) runs with vibrato 10, elasticity 1 and no
    // snapping.
    AddShortcut<Transform>("DOPunchPosition", [](Transform& t, Vector3 p, float d, std::optional<int> v, std::optional<float> e, Opt snap) {
        return S::DOPunchPosition(&t, p, d, v.value_or(10), e.value_or(1), snap.value_or(false));
    }, "punch, duration, vibrato, elasticity, snapping");
    AddShortcut<Transform>("DOPunchRotation", [](Transform& t, Vector3 p, float d, std::optional<int> v, std::optional<float> e) {
        return S::DOPunchRotation(&t, p, d, v.value_or(10), e.value_or(1));
    }, "punch, duration, vibrato, elasticity");
    AddShortcut<Transform>("DOPunchScale", [](Transform& t, Vector3 p, float d, std::optional<int> v, std::optional<float> e) {
        return S::DOPunchScale(&t, p, d, v.value_or(10), e.value_or(1));
    }, "punch, duration, vibrato, elasticity");
    // Strength may be a Vector3 or missing, which gives 1 on each axis. A call with the duration
    // alone fits only this form, because the one below requires a strength.
    AddShortcut<Transform>("DOShakePosition", [](Transform& t, float d, std::optional<Vector3> s, std::optional<int> v,
                                                 std::optional<float> r, Opt snap, Opt fade) {
        return S::DOShakePosition(&t, d, s.value_or(Vector3::one()), v.value_or(10), r.value_or(90), snap.value_or(false), fade.value_or(true));
    }, "duration, strength, vibrato, randomness, snapping, fadeOut");
    AddShortcut<Transform>("DOShakePosition", [](Transform& t, float d, float s, std::optional<int> v, std::optional<float> r,
                                                 Opt snap, Opt fade) {
        // One number is spread over the three axes: strength 2 becomes (2, 2, 2) and then takes
        // the same C++ call as the form above.
        return S::DOShakePosition(&t, d, Vector3(s, s, s), v.value_or(10), r.value_or(90), snap.value_or(false), fade.value_or(true));
    }, "duration, strength, vibrato, randomness, snapping, fadeOut");
    AddShortcut<Transform>("DOShakeRotation", [](Transform& t, float d, std::optional<Vector3> s, std::optional<int> v,
                                                 std::optional<float> r, Opt fade) {
        // The default strength is 90 on each axis, not 1 as for position and scale, since these
        // values are angles. A single number is not accepted as strength here.
        return S::DOShakeRotation(&t, d, s.value_or(Vector3(90, 90, 90)), v.value_or(10), r.value_or(90), fade.value_or(true));
    }, "duration, strength, vibrato, randomness, fadeOut");
    AddShortcut<Transform>("DOShakeScale", [](Transform& t, float d, std::optional<Vector3> s, std::optional<int> v,
                                              std::optional<float> r, Opt fade) {
        // There is no snapping argument, so fadeOut is the fifth script argument here and in
        // DOShakeRotation, but the sixth in DOShakePosition. A call copied from one to the other
        // needs its last arguments checked.
        return S::DOShakeScale(&t, d, s.value_or(Vector3::one()), v.value_or(10), r.value_or(90), fade.value_or(true));
    }, "duration, strength, vibrato, randomness, fadeOut");
    AddShortcut<Transform>("DOPath", [](Transform& t, std::vector<Vector3> pts, float d, std::optional<PathType> type,
                                        std::optional<PathMode> mode, std::optional<int> res) {
        // The points are moved on, since pts is this lambda's own copy. With only points and a
        // duration, the path is straight, the mode Full3D and the resolution 10; the curved path
        // types have to be asked for.
        return S::DOPath(&t, std::move(pts), d, type.value_or(PathType::Linear), mode.value_or(PathMode::Full3D), res.value_or(10));
    }, "path, duration, pathType, pathMode, resolution");
    AddShortcut<Transform>("DOLocalPath", [](Transform& t, std::vector<Vector3> pts, float d, std::optional<PathType> type,
                                             std::optional<PathMode> mode, std::optional<int> res) {
        // Repeats the defaults of DOPath by hand, so a change to one needs the same change in the
        // other for scripts to be able to swap them.
        return S::DOLocalPath(&t, std::move(pts), d, type.value_or(PathType::Linear), mode.value_or(PathMode::Full3D), res.value_or(10));
    }, "path, duration, pathType, pathMode, resolution");

    // Registered for RectTransform and not for Transform, so the anchored shortcuts are meant for
    // UI elements. Position and size are Vector2 here, unlike the Vector3 of DOMove.
    AddShortcut<RectTransform>("DOAnchorPos", [](RectTransform& t, Vector2 v, float d, Opt snap) {
        return S::DOAnchorPos(&t, v, d, snap.value_or(false));
    }, "endValue, duration, snapping");
    AddShortcut<RectTransform>("DOAnchorPosX", [](RectTransform& t, float v, float d, Opt snap) {
        return S::DOAnchorPosX(&t, v, d, snap.value_or(false));
    }, "endValue, duration, snapping");
    AddShortcut<RectTransform>("DOAnchorPosY", [](RectTransform& t, float v, float d, Opt snap) {
        return S::DOAnchorPosY(&t, v, d, snap.value_or(false));
    }, "endValue, duration, snapping");
    AddShortcut<RectTransform>("DOSizeDelta", [](RectTransform& t, Vector2 v, float d, Opt snap) {
        return S::DOSizeDelta(&t, v, d, snap.value_or(false));
    }, "endValue, duration, snapping");

    // The colour shortcuts are added for each graphic type by name, so another type needs its own
    // line here before scripts get them. The text shortcuts follow the same pattern, for Text and
    // RichLabel only.
    TweenLua::AddColorShortcuts<Image>();
    TweenLua::AddColorShortcuts<RawImage>();
    TweenLua::AddColorShortcuts<Text>();
    TweenLua::AddColorShortcuts<RichLabel>();
    TweenLua::AddTextShortcuts<Text>();
    TweenLua::AddTextShortcuts<RichLabel>();

    // Every tween of a component, by the component as target.
    AddShortcut<Component>("DOKill", [](Component& c, Opt complete) { return S::DOKill(&c, complete.value_or(false)); }, "complete");
    // The defaults match those of the Tween methods: DOKill does not complete, DOComplete runs
    // callbacks, DORestart and DORewind include the delay, DOGoto does not play. A script can so
    // go from one tween to all tweens of a component with the same meaning. Only tweens whose
    // target is this very component are addressed, not those targeting another component of the
    // same object.
    AddShortcut<Component>("DOComplete", [](Component& c, Opt cb) { return S::DOComplete(&c, cb.value_or(true)); }, "withCallbacks");
    AddShortcut<Component>("DOPause", [](Component& c) { return S::DOPause(&c); }, "");
    AddShortcut<Component>("DOPlay", [](Component& c) { return S::DOPlay(&c); }, "");
    AddShortcut<Component>("DORestart", [](Component& c, Opt d) { return S::DORestart(&c, d.value_or(true)); }, "includeDelay");
    AddShortcut<Component>("DORewind", [](Component& c, Opt d) { return S::DORewind(&c, d.value_or(true)); }, "includeDelay");
    AddShortcut<Component>("DOTogglePause", [](Component& c) { return S::DOTogglePause(&c); }, "");
    AddShortcut<Component>("DOGoto", [](Component& c, float to, Opt play) { return S::DOGoto(&c, to, play.value_or(false)); },
                           "to, andPlay");
}

}  // namespace

// Curves and enums come first because the tween settings, the static API and the shortcuts name
// them in their signatures; keep a new type ahead of the methods that use it. The five groups are
// local to this file, so a group not called here is not registered at all.
void RegisterTween() {
    RegisterCurves();
    RegisterEnums();
    RegisterTweens();
    RegisterTweensApi();
    RegisterShortcuts();
}

}  // namespace Tovela::Bindings
