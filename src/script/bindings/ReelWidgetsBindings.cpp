// Script registrations for the slot reels and the fly effects. CommonSlotSymbolList and
// CommonSlotSymbol have glue with exactly the members the game scripts call, and their other
// fields are marked as reached through the reflection fallback; every other widget of the
// family is marked so as a whole, with all its operations and fields listed so that the
// reference shows them. A widget's stored fields are listed by its own Reflect, the walk the
// engine's field registry takes too, so content and scripts see one list; what content does
// not store (a running tween, a lookup filled on creation) follows it. Registering a component
// type here also makes it creatable by name from templates and scenes.
#include "script/bindings/Bindings.h"

#include "platform/engine/Transform.h"
#include "platform/lua/LuaClass.h"
#include "platform/tween/Tweener.h"
#include "script/bindings/OptionalCallback.h"
#include "widgets/BezierFly.h"
#include "widgets/BezierMath.h"
#include "widgets/CommonSlotReelCurveConfig.h"
#include "widgets/CommonSlotSymbol.h"
#include "widgets/CommonSlotSymbolList.h"
#include "widgets/CurVeConfig.h"
#include "widgets/DoFly.h"
#include "widgets/DoTest.h"
#include "widgets/FlyCurveTool.h"
#include "widgets/FlyTool.h"
#include "widgets/FlyToolAnimationCurve.h"
#include "widgets/FlyToolStatic.h"
#include "widgets/SkelecionGraphicUtil.h"
#include "widgets/SlotCommonCreator.h"
#include "widgets/SlotReelConfig.h"
#include "widgets/SlotReelMgr.h"
#include "widgets/SlotRespinConfig.h"
#include "widgets/Symbol.h"
#include "widgets/SymbolIconTemplate.h"
#include "widgets/SymbolSceneObjectTemplate.h"
#include "widgets/SymbolTextOldTemplate.h"
#include "widgets/SymbolTxtTemplate.h"
#include "widgets/ZeusReel.h"
#include "widgets/ZeusReelCreator.h"
#include "widgets/ZeusSymbol.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// Completion callbacks are optional for scripts: left out or nil, nothing is called (short name
// for the signatures below).
template <class... A>
using Optional = OptionalCallback<A...>;

// These records are registered as values, so a script that reads one holds a copy of its own, and
// changing that copy leaves the record it was read from as it was. The empty constructor lets a
// script build a fresh entry and fill its two fields. The quoted field names are the keys scripts
// use, so renaming a native member must leave the string alone. That is why the leading underscore
// of "_gameoObject" is repeated exactly.
void RegisterRecords() {
    LuaClass<SymbolIconTemplate>("Tovela", "SymbolIconTemplate", "a named image of a symbol cell (a copy in scripts)")
        .Value()
        .Constructor<>()
        .Field("iconName", &SymbolIconTemplate::iconName)
        .Field("icon", &SymbolIconTemplate::icon);
    LuaClass<SymbolSceneObjectTemplate>("Tovela", "SymbolSceneObjectTemplate",
                                        "a named sub-object of a symbol cell (a copy in scripts)")
        .Value()
        .Constructor<>()
        .Field("sceneObjectName", &SymbolSceneObjectTemplate::sceneObjectName)
        .Field("_gameoObject", &SymbolSceneObjectTemplate::_gameoObject);
    LuaClass<SymbolTxtTemplate>("Tovela", "SymbolTxtTemplate", "a named rich-text label of a symbol cell (a copy in scripts)")
        .Value()
        .Constructor<>()
        .Field("txtName", &SymbolTxtTemplate::txtName)
        .Field("txt", &SymbolTxtTemplate::txt);
    LuaClass<SymbolTextOldTemplate>("Tovela", "SymbolTextOldTemplate", "a named plain label of a symbol cell (a copy in scripts)")
        .Value()
        .Constructor<>()
        .Field("textOldName", &SymbolTextOldTemplate::textOldName)
        .Field("textOld", &SymbolTextOldTemplate::textOld);
    LuaClass<CurVeConfig>("Tovela", "CurVeConfig", "a named curve of a board (a copy in scripts)")
        .Value()
        .Constructor<>()
        .Field("curveName", &CurVeConfig::curveName)
        .Field("curve", &CurVeConfig::curve);
}

// The grid build both slot creators share; their fields come from the creator's own list.
template <class Creator>
LuaClass<Creator>& GridCreator(LuaClass<Creator>& c) {
    using Reel = typename Creator::Reel;
    // The lambdas take Creator& so that the calls resolve whether Create and AddSymbol are
    // declared in the creator or inherited from a base, where a plain member pointer would carry
    // the base's type. The word "template" is needed because c's type depends on Creator. The
    // chain ends in the same object that was passed in, so a caller can go on adding to it. Stored
    // fields are not added here: each caller runs its creator's Reflect afterwards.
    return c.template Base<Behaviour>()
        .Reflective()
        .Method("Create", [](Creator& self) { return self.Create(); })
        .Method("AddSymbol", [](Creator& self, Reel* reel, float symbolHight) { return self.AddSymbol(reel, symbolHight); },
                "reel, symbolHight");
}

// Two styles meet here. The cell and the reel list never call Reflective() on the whole class, so
// each field has to choose between Field and ReflectiveField by itself. The curve table and the
// creator are marked as a whole and take their stored fields from Reflect. A new field on the
// first two must therefore be added by hand, while one on the last two belongs in the widget's own
// Reflect.
void RegisterCommonFamily() {
    // The four config lists are plain fields, while the id and the reel index are marked as
    // fallback fields even though GetId, SetReelIndex and GetReelIndex have glue. When a script
    // starts to use one of the marked fields directly, its registration is the line to change.
    LuaClass<CommonSlotSymbol>("Tovela", "CommonSlotSymbol", "one symbol cell of a common-family board, its parts by name")
        .Base<Behaviour>()
        .Method("GetImage", &CommonSlotSymbol::GetImage, "name")
        .Method("GetTxt", &CommonSlotSymbol::GetTxt, "name")
        .Method("GetSceneObject", &CommonSlotSymbol::GetSceneObject, "name")
        .Method("GetTransform", &CommonSlotSymbol::GetTransform, "name")
        .Method("GetId", &CommonSlotSymbol::GetId)
        .Method("SetReelIndex", &CommonSlotSymbol::SetReelIndex, "index")
        .Method("GetReelIndex", &CommonSlotSymbol::GetReelIndex)
        .Method("GetTextOld", &CommonSlotSymbol::GetTextOld, "name")
        .Field("imagesConfig", &CommonSlotSymbol::imagesConfig)
        .Field("sceneObjectsConfig", &CommonSlotSymbol::sceneObjectsConfig)
        .Field("txtsConfig", &CommonSlotSymbol::txtsConfig)
        .Field("textsOldConfig", &CommonSlotSymbol::textsOldConfig)
        .ReflectiveField("commonSlotSymblId", &CommonSlotSymbol::commonSlotSymblId)
        .ReflectiveField("reelIndex", &CommonSlotSymbol::reelIndex)
        // Filled on creation from the four lists; scripts change the lists, not these.
        .ReflectiveReadOnlyField("imageDict", &CommonSlotSymbol::imageDict)
        .ReflectiveReadOnlyField("sceneObjectDict", &CommonSlotSymbol::sceneObjectDict)
        .ReflectiveReadOnlyField("txtDict", &CommonSlotSymbol::txtDict)
        .ReflectiveReadOnlyField("textOldDict", &CommonSlotSymbol::textOldDict);
    // Scripts reach the cells through the methods or through "list" itself, which is a plain
    // field. The curves are different: GetCurve looks one up by name with glue, and the stored
    // curveConfig behind it is only marked for the fallback.
    LuaClass<CommonSlotSymbolList>("Tovela", "CommonSlotSymbolList", "one reel of a common-family board: its cells and curves")
        .Base<Behaviour>()
        .Method("GetLength", &CommonSlotSymbolList::GetLength)
        .Method("RemoveAt", &CommonSlotSymbolList::RemoveAt, "index")
        .Method("Add", &CommonSlotSymbolList::Add, "target")
        .Method("GetItem", &CommonSlotSymbolList::GetItem, "index")
        .Method("GetCurve", &CommonSlotSymbolList::GetCurve, "name")
        .Field("list", &CommonSlotSymbolList::list)
        .ReflectiveField("curveConfig", &CommonSlotSymbolList::curveConfig);
    // The registration is kept in a named variable because it is built in several statements: the
    // methods first, then the stored fields through Reflect, then the lookup.
    LuaClass<CommonSlotReelCurveConfig> curves("Tovela", "CommonSlotReelCurveConfig", "the named motion curves of a board");
    curves.Base<Behaviour>().Reflective().Method("GetAnimationCurve", &CommonSlotReelCurveConfig::GetAnimationCurve, "curveName");
    CommonSlotReelCurveConfig::Reflect(curves);
    // The lookup is not part of what Reflect lists, so it is added by hand after it. It is
    // read-only because a script that replaced it would leave it out of step with the stored
    // curves.
    curves.ReadOnlyField("dict", &CommonSlotReelCurveConfig::dict);

    LuaClass<SlotCommonCreator> common("Tovela", "SlotCommonCreator",
                                       "builds a common-family board's grid; its timing table for the scripts");
    // GridCreator returns the registration it was given, so CopyCurve lands on the same class as
    // Create and AddSymbol. Only this creator offers it; the Zeus creator stops at the shared
    // pair.
    GridCreator(common).Method("CopyCurve", &SlotCommonCreator::CopyCurve);
    SlotCommonCreator::Reflect(common);
}

void RegisterZeusFamily() {
    // The creator first: the reel and the cell name it in their fields.
    LuaClass<ZeusReelCreator> zeus("Tovela", "ZeusReelCreator", "builds a Zeus board's grid; its timing table for the scripts");
    GridCreator(zeus);
    ZeusReelCreator::Reflect(zeus);
    // The chain hands back a reference to the unnamed LuaClass, which lives until the end of the
    // full statement, so Reflect can still add fields to it. Splitting this into two statements
    // needs a named variable, as for the creator above, or the reference would outlive its object.
    ZeusReel::Reflect(LuaClass<ZeusReel>("Tovela", "ZeusReel", "one reel of a Zeus board")
        .Base<Behaviour>()
        .Reflective());
    // FlyPos takes the callback by value because Given needs an object it may move from. A script
    // call such as cell:FlyPos(target, 0.5) leaves cb without a value, and Given then passes an
    // empty std::function. With a function as the third argument, that function is moved on
    // instead. The start position is not an argument here, unlike in the FlyPos of the fly tools,
    // which takes start and target.
    ZeusSymbol::Reflect(LuaClass<ZeusSymbol>("Tovela", "ZeusSymbol", "one symbol cell of a Zeus board with its animated overlay")
        .Base<Behaviour>()
        .Reflective()
        .Method("AddChild", &ZeusSymbol::AddChild, "child")
        .Method("PlayRigAnimation", &ZeusSymbol::PlayRigAnimation, "animationName")
        .Method("PauseRigAniamtion", &ZeusSymbol::PauseRigAniamtion)
        .Method("SetOrder", &ZeusSymbol::SetOrder, "order")
        .Method("SetTimes", &ZeusSymbol::SetTimes, "content")
        .Method("FlyPos", [](ZeusSymbol& z, Vector3 tarPos, float time, Optional<> cb) { z.FlyPos(tarPos, time, Given(cb)); },
                "tarPos, time, oncomplate"));
    // Playing, pausing, setting the multiplier text and flying carry the same script names and
    // argument order as on ZeusSymbol, so a script can address the cell or its overlay alike. Keep
    // the two lists in step, including the spelling of PauseRigAniamtion, which is the key scripts
    // look up.
    SkelecionGraphicUtil::Reflect(LuaClass<SkelecionGraphicUtil>("Tovela", "SkelecionGraphicUtil",
                                   "a Zeus overlay: its skeletal view, multiplier label and fly tool")
        .Base<Behaviour>()
        .Reflective()
        .Method("PlayRigAnimation", &SkelecionGraphicUtil::PlayRigAnimation, "name")
        .Method("PauseRigAniamtion", &SkelecionGraphicUtil::PauseRigAniamtion)
        .Method("SetTimes", &SkelecionGraphicUtil::SetTimes, "content")
        .Method("FlyPos",
                [](SkelecionGraphicUtil& u, Vector3 tarPos, float time, Optional<> cb) { u.FlyPos(tarPos, time, Given(cb)); },
                "tarPos, time, oncomplate"));
}

void RegisterSingleReelFamily() {
    SlotReelMgr::Reflect(LuaClass<SlotReelMgr>("Tovela", "SlotReelMgr", "the settings single-reel boards share")
        .Base<Behaviour>()
        .Reflective());
    // AddChild takes a layer along with the child here, whereas the Zeus cell takes the child
    // alone and has SetOrder for its order. Scripts written for one board family therefore cannot
    // pass their arguments unchanged to the other.
    Symbol::Reflect(LuaClass<Symbol>("Tovela", "Symbol", "one cell of a single-reel board, with a size multiplier and an overlay")
        .Base<Behaviour>()
        .Reflective()
        .Method("SetHight", &Symbol::SetHight, "xParam, yParam")
        .Property("LocalPosition", &Symbol::LocalPosition)
        .Method("SetImage", &Symbol::SetImage, "sprite")
        .Method("SetBlur", &Symbol::SetBlur, "material")
        .Method("ChildIsNull", &Symbol::ChildIsNull)
        .Method("AddChild", &Symbol::AddChild, "child, layer")
        .Method("RemoveChild", &Symbol::RemoveChild)
        .Method("PlayRigAnimation", &Symbol::PlayRigAnimation, "name")
        .Method("PauseRigAniamtion", &Symbol::PauseRigAniamtion)
        .Method("SetChildLayer", &Symbol::SetChildLayer)
        .Method("SetBgShowState", &Symbol::SetBgShowState, "isShow")
        .Method("ShowChild", &Symbol::ShowChild, "childName")
        .Method("HideChild", &Symbol::HideChild, "childName"));
    SlotReelConfig::Reflect(LuaClass<SlotReelConfig>("Tovela", "SlotReelConfig", "one reel of a single-reel board: stacked layout, spin step")
        .Base<Behaviour>()
        .Reflective()
        .Method("Init", &SlotReelConfig::Init)
        .Method("Play", &SlotReelConfig::Play));
    SlotRespinConfig::Reflect(LuaClass<SlotRespinConfig>("Tovela", "SlotRespinConfig", "the three curves of a respin")
        .Base<Behaviour>()
        .Reflective());
}

// Each flight shape on a component: start and target positions, or start and target
// transforms, with an optional completion callback.
template <class Tool>
void FlightMethods(LuaClass<Tool>& c) {
    // A script gives start, target and time, and may stop there: tool:FlyPos(a, b, 0.5) reaches
    // the widget with an empty callback. The callback comes last so that it can be left out
    // without shifting the other arguments. World and local flights share one signature, so only
    // the method name tells which space the positions are in.
    c.Method("FlyPos", [](Tool& t, Vector3 s, Vector3 e, float time, Optional<> cb) { t.FlyPos(s, e, time, Given(cb)); },
             "startPos, tarPos, time, oncomplate")
        .Method("FlyLocalPos",
                [](Tool& t, Vector3 s, Vector3 e, float time, Optional<> cb) { t.FlyLocalPos(s, e, time, Given(cb)); },
                "startPos, tarPos, time, oncomplate");
    // The test runs at compile time, so a tool without transform flights simply gets the two
    // position flights. FlyTF stands for both: a tool that has it must have FlyTFRandom too, or
    // the build fails. The test takes the address of FlyTF without a target type, so an overloaded
    // FlyTF would fail it as ambiguous, and both methods would silently drop out of the script
    // class.
    if constexpr (requires { &Tool::FlyTF; }) {
        c.Method("FlyTF", [](Tool& t, Transform* s, Transform* e, float time, Optional<> cb) { t.FlyTF(s, e, time, Given(cb)); },
                 "start, tar, time, oncomplate")
            .Method("FlyTFRandom",
                    [](Tool& t, Transform* s, Transform* e, float time, Optional<> cb) { t.FlyTFRandom(s, e, time, Given(cb)); },
                    "start, tar, time, oncomplate");
    }
}

// The three component tools follow one pattern: a named registration, the shared flights, the
// tool's own methods where it has some, the stored fields from Reflect, and last the tween. The
// tween is running state that content does not store, so adding it to Reflect instead would put it
// on the list the field registry reads.
void RegisterFlyEffects() {
    LuaClass<FlyTool> fly("Tovela", "FlyTool", "flies its object to a target with an ease number, then snaps and calls back");
    fly.Base<Behaviour>().Reflective();
    FlightMethods(fly);
    // These two have no counterpart on the curve-eased tools, so they are added to this class
    // rather than to FlightMethods, which would not compile for a tool lacking them.
    fly.Method("CancelFly", &FlyTool::CancelFly).Method("CompleteFly", &FlyTool::CompleteFly);
    FlyTool::Reflect(fly);
    fly.Field("tween", &FlyTool::tween);

    LuaClass<FlyToolAnimationCurve> curve("Tovela", "FlyToolAnimationCurve", "FlyTool's flights eased by an authored curve");
    curve.Base<Behaviour>().Reflective();
    FlightMethods(curve);
    FlyToolAnimationCurve::Reflect(curve);
    curve.Field("tween", &FlyToolAnimationCurve::tween);

    LuaClass<FlyCurveTool> curveTool("Tovela", "FlyCurveTool", "world or local flights eased by an authored curve");
    curveTool.Base<Behaviour>().Reflective();
    FlightMethods(curveTool);
    curveTool.Method("Dispose", &FlyCurveTool::Dispose);
    FlyCurveTool::Reflect(curveTool);
    curveTool.Field("tween", &FlyCurveTool::tween);

    using S = FlyToolStatic;
    // There is no component behind these calls, so the transform to move is the first argument and
    // the ease is given with each call instead of being read from a field.
    LuaClass<S>("Tovela", "FlyToolStatic", "the four straight flights on any transform; each returns its tween")
        .Static()
        .Reflective()
        .StaticMethod("FlyPos", [](Transform* tf, Vector3 s, Vector3 e, float time, Ease ease, Optional<> cb) {
            // The tween is returned so that the script can keep hold of the flight. The component
            // versions return nothing and expose a tween field instead.
            return S::FlyPos(tf, s, e, time, ease, Given(cb));
        }, "tf, startPos, tarPos, time, ease, oncomplate")
        .StaticMethod("FlyLocalPos", [](Transform* tf, Vector3 s, Vector3 e, float time, Ease ease, Optional<> cb) {
            return S::FlyLocalPos(tf, s, e, time, ease, Given(cb));
        }, "tf, startPos, tarPos, time, ease, oncomplate")
        .StaticMethod("FlyTF", [](Transform* tf, Transform* s, Transform* e, float time, Ease ease, Optional<> cb) {
            return S::FlyTF(tf, s, e, time, ease, Given(cb));
        }, "tf, start, tar, time, ease, oncomplate")
        .StaticMethod("FlyTFRandom", [](Transform* tf, Transform* s, Transform* e, float time, Ease ease, Optional<> cb) {
            return S::FlyTFRandom(tf, s, e, time, ease, Given(cb));
        }, "tf, start, tar, time, ease, oncomplate");

    // The completion callback receives a Transform, so its type is Optional<Transform*> and not
    // the empty Optional<> of the other flights. A script function given here should accept one
    // argument. This class runs no Reflect: tween and ease are listed by hand, and a new field
    // must be added here as well.
    LuaClass<BezierFly>("Tovela", "BezierFly", "flies its object along a sampled quadratic Bezier curve")
        .Base<Behaviour>()
        .Reflective()
        .Method("Fly", [](BezierFly& b, Vector3 start, Vector3 mid, Vector3 end, int count, float timeLength, int pathType,
                          Optional<Transform*> cb) { b.Fly(start, mid, end, count, timeLength, pathType, Given(cb)); },
                "start, mid, end, count, timeLength, pathType, callBack")
        .Field("tween", &BezierFly::tween)
        .Field("ease", &BezierFly::ease);

    // Since t is used as given, a script that wants points between the curve's two ends has to
    // keep t within 0 to 1 itself.
    LuaClass<BezierMath>("Tovela", "BezierMath", "quadratic and cubic Bezier points; t is not clamped")
        .Static()
        .Reflective()
        .StaticMethod("Bezier_2", &BezierMath::Bezier_2, "p0, p1, p2, t")
        .StaticMethod("Bezier_3", &BezierMath::Bezier_3, "p0, p1, p2, p3, t")
        // Lua has no out parameters: the value written is the call's result.
        .StaticMethod("Bezier_2ref", [](Vector3 p0, Vector3 p1, Vector3 p2, float t) {
            // The native call takes five arguments with the result first, while the script passes
            // four: p0, p1, p2 and t. The local receives the point and is returned by value, so
            // nothing the script passed in is altered.
            Vector3 out;
            BezierMath::Bezier_2ref(out, p0, p1, p2, t);
            return out;
        }, "p0, p1, p2, t")
        .StaticMethod("Bezier_3ref", [](Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
            Vector3 out;
            BezierMath::Bezier_3ref(out, p0, p1, p2, p3, t);
            return out;
        }, "p0, p1, p2, p3, t");

    // The demonstration pair has no namespace in native code; scripts find it with the program's
    // other types.
    DoTest::Reflect(LuaClass<DoTest>("Tovela", "DoTest", "a demonstration flight set up in a scene")
        .Base<Behaviour>()
        .Reflective()
        .Method("Fly", &DoTest::Fly));
    DoFly::Reflect(LuaClass<DoFly>("Tovela", "DoFly", "runs a scene's demonstration flights in order")
        .Base<Behaviour>()
        .Reflective()
        .Method("DoFlyTest", &DoFly::DoFlyTest));
}

}  // namespace

// This is the one entry point of the file, as the functions above are local to it. The order
// matters where one registration names the type of another: records come first, then the fly
// tools, then the boards. A new widget goes after the types its fields name.
void RegisterReelAndFlyWidgets() {
    RegisterRecords();
    // The fly tools before the reels: Zeus cells and overlays name FlyTool in their fields.
    RegisterFlyEffects();
    RegisterZeusFamily();
    RegisterCommonFamily();
    RegisterSingleReelFamily();
}

}  // namespace Tovela::Bindings
