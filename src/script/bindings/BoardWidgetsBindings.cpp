// Script registrations for the Plinko board, the lucky wheel and keno balls, ripple and blink.
// PlayBlink and RippleEffect have glue with exactly the members the game scripts call; every
// other widget of the family is marked as reached through the reflection fallback, with all its
// operations and fields listed so that the reference shows them. A widget's stored fields are
// listed by its own Reflect, the walk the engine's field registry takes too, so content and
// scripts see one list; callbacks and run-time state that content does not store follow it.
// Registering a component type here also makes it creatable by name from templates and scenes.
#include "script/bindings/Bindings.h"

#include <utility>
#include <vector>

#include "platform/lua/LuaClass.h"
#include "platform/lua/LuaRef.h"
#include "script/bindings/OptionalCallback.h"
#include "widgets/BallController.h"
#include "widgets/BallMovement.h"
#include "widgets/ClickEmit.h"
#include "widgets/EffectLayer.h"
#include "widgets/ItemHeap.h"
#include "widgets/LuckyWheel.h"
#include "widgets/PlayBlink.h"
#include "widgets/PlinkoBall.h"
#include "widgets/PlinkoCreator.h"
#include "widgets/PlinkoLineDataCreator.h"
#include "widgets/PlinkoNode.h"
#include "widgets/PlinkoSpecialNode.h"
#include "widgets/PlinkonBallCreator.h"
#include "widgets/RippleEffect.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// Callbacks are optional for scripts: left out or nil, nothing is called (short name for the
// signatures below).
template <class... A>
using Optional = OptionalCallback<A...>;

// The generic list operations on a Lua table, in place: the entries 1 … n are taken out, `op`
// reorders them, and they go back into the same table, which comes back.
template <class Op>
LuaTable ReorderTable(LuaTable table, Op op) {
    std::vector<LuaRef> items;
    const int n = table.Length();
    for (int i = 1; i <= n; ++i) items.push_back(table.Get(i));
    op(items);
    for (int i = 1; i <= n; ++i) table.Set(i, items[static_cast<size_t>(i - 1)]);
    return table;
}

LuaTable ShuffleTable(LuaTable table) {
    return ReorderTable(std::move(table), [](std::vector<LuaRef>& items) { PlinkoLineDataCreator::Shuffle(items); });
}

LuaTable SwapTableEntries(LuaTable table, int index1, int index2) {
    return ReorderTable(std::move(table),
                        [&](std::vector<LuaRef>& items) { PlinkoLineDataCreator::SwapIndex(items, index1, index2); });
}

void RegisterEffects() {
    LuaClass<PlayBlink>("Tovela", "PlayBlink", "blinks its object a set number of times by toggling its scale")
        .Base<Behaviour>()
        .Method("Play", &PlayBlink::Play)
        .Field("timeInterval", &PlayBlink::timeInterval)
        .Field("blinkCount", &PlayBlink::blinkCount)
        .Field("endShow", &PlayBlink::endShow);

    LuaClass<RippleEffect>("Tovela", "RippleEffect", "the full-screen water-ripple post-effect of a camera")
        .Base<Behaviour>()
        .Instance([] { return RippleEffect::Instance(); })
        .Method("SetSeaLevel", &RippleEffect::SetSeaLevel, "seaLevel_")
        .Method("Emit", &RippleEffect::Emit, "x, y")
        .Field("c", &RippleEffect::c)
        .Field("seaLevel", &RippleEffect::seaLevel)
        .Field("waveform", &RippleEffect::waveform)
        .Field("refractionStrength", &RippleEffect::refractionStrength)
        .Field("reflectionColor", &RippleEffect::reflectionColor)
        .Field("reflectionStrength", &RippleEffect::reflectionStrength)
        .Field("waveSpeed", &RippleEffect::waveSpeed);

    ClickEmit::Reflect(LuaClass<ClickEmit>("Tovela", "ClickEmit", "emits a ripple droplet at a fixed point on every press")
        .Base<Behaviour>()
        .Reflective());

    EffectLayer::Reflect(LuaClass<EffectLayer>("Tovela", "EffectLayer", "restarts a group of particle systems and sets their draw order")
        .Base<Behaviour>()
        .Reflective()
        .Method("SetOrderinLayer", &EffectLayer::SetOrderinLayer, "order, recursion")
        .Method("Play", &EffectLayer::Play, "isAll"));
}

void RegisterPlinko() {
    PlinkoSpecialNode::Reflect(LuaClass<PlinkoSpecialNode>("Tovela", "PlinkoSpecialNode", "the two looks of a Plinko board's bonus peg")
        .Base<Behaviour>()
        .Reflective()
        .Method("ShowNormal", &PlinkoSpecialNode::ShowNormal)
        .Method("ShowSpecial", &PlinkoSpecialNode::ShowSpecial));

    using N = PlinkoNode;
    N::Reflect(LuaClass<N>("Tovela", "PlinkoNode", "one peg of a Plinko board: its waypoints, successors and flash")
        .Base<Behaviour>()
        .Reflective()
        .Method("GetLines", &N::GetLines, "isLeft")
        .Method("GetNext", &N::GetNext, "isLeft")
        .Method("ShowBlink", &N::ShowBlink)
        .Method("SetData", &N::SetData, "column, row"));

    using L = PlinkoLineDataCreator;
    LuaClass<L>("Tovela", "PlinkoLineDataCreator", "Plinko paths (true = left) that land in a given slot")
        .Static()
        .Reflective()
        .StaticMethod("GetLineData", &L::GetLineData, "lineCount, pos, hit")
        .StaticMethod("SwapIndexLogic", [](std::vector<bool> list) { return L::SwapIndexLogic(list); }, "list")
        .StaticMethod("Shuffle", &ShuffleTable, "list")
        .StaticMethod("SwapIndex", &SwapTableEntries, "list, index1, index2");

    using B = PlinkoBall;
    LuaClass<B> ball("Tovela", "PlinkoBall", "one Plinko ball following its path peg by peg");
    ball.Base<Behaviour>()
        .Reflective()
        .Method("Run", [](B& b, float speed, PlinkoNode* node, Optional<int> onHit, Optional<int> onHitBouns,
                          Optional<int> onMoveComplate) { b.Run(speed, node, Given(onHit), Given(onHitBouns), Given(onMoveComplate)); },
                "moveSpeed, node, onHit, onHitBouns, onMoveComplate")
        .Method("SetRunData", &B::SetRunData, "data")
        .Method("SetPause", &B::SetPause)
        .Method("SetResume", &B::SetResume)
        .Method("IsRuning", &B::IsRuning)
        .Property("Move", &B::Move, &B::SetMove);
    B::Reflect(ball);
    ball.Field("onMoveComplate", &B::onMoveComplate)
        .Field("onHitBouns", &B::onHitBouns)
        .Field("onHit", &B::onHit)
        .Field("leftRightData", &B::leftRightData);

    // The launcher before the board: the board names it in a field.
    using BC = PlinkonBallCreator;
    BC::Reflect(LuaClass<BC>("Tovela", "PlinkonBallCreator", "launches Plinko balls with given outcomes and pools them")
        .Base<Behaviour>()
        .Reflective()
        .Method("RunBall", [](BC& c, int lines, PlinkoCreator* creator, bool ismineBall, int pos, bool hit, Optional<int> onHit,
                              Optional<int> onHitBouns, Optional<int> onMoveComplate) {
            return c.RunBall(lines, creator, ismineBall, pos, hit, Given(onHit), Given(onHitBouns), Given(onMoveComplate));
        }, "lines, creator, ismineBall, pos, hit, onHit, onHitBouns, onMoveComplate")
        .Method("PauseMoveBalls", &BC::PauseMoveBalls)
        .Method("ResumeMoveBalls", &BC::ResumeMoveBalls)
        .Method("ChangeSpeed", &BC::ChangeSpeed, "speed")
        .Method("IsAllBallIdle", &BC::IsAllBallIdle)
        .Method("GetIdlePlinkoBall", &BC::GetIdlePlinkoBall)
        .Method("CreateBall", &BC::CreateBall, "firstNode"));

    using C = PlinkoCreator;
    C::Reflect(LuaClass<C>("Tovela", "PlinkoCreator", "builds a Plinko board's pegs and links them")
        .Base<Behaviour>()
        .Reflective()
        .Method("InitRect", &C::InitRect)
        .Method("Create", &C::Create)
        .Method("CreateLine", &C::CreateLine, "line, allCount")
        .Method("CreateLink", &C::CreateLink)
        .Method("Clear", &C::Clear)
        .Method("Run", &C::Run)
        .Method("GetFirstNode", &C::GetFirstNode));
}

// The three keno and wheel widgets have no namespace in native code; scripts find them with
// the program's other types.
void RegisterWheelAndKeno() {
    LuaEnum<LuckyWheel::State>("Tovela", "LuckyWheelState", "the lucky wheel's states")
        .Value("None", LuckyWheel::State::None)
        .Value("Start", LuckyWheel::State::Start)
        .Value("StopReady", LuckyWheel::State::StopReady)
        .Value("End", LuckyWheel::State::End)
        .Value("Stop", LuckyWheel::State::Stop);
    using W = LuckyWheel;
    LuaClass<W> wheel("Tovela", "LuckyWheel", "a wheel that spins up and comes to rest at a given angle, then calls back");
    wheel.Base<Behaviour>()
        .Reflective()
        .Method("Init", &W::Init, "velocity, noneVelocity, accelerateTime, minTime")
        .Method("SwitchStart", [](W& w, float endAngle, Optional<> onFinish) { w.SwitchStart(endAngle, Given(onFinish)); },
                "endAngle, onFinish")
        .Method("SwitchStopReady", &W::SwitchStopReady)
        .Method("SwitchStop", &W::SwitchStop)
        .Method("SwitchNone", &W::SwitchNone)
        .Method("GetCurClockwiseAngle", &W::GetCurClockwiseAngle)
        .Property("EndAngle", &W::EndAngle, &W::SetEndAngle);
    W::Reflect(wheel);
    wheel.Field("_onFinish", &W::_onFinish);

    using M = BallMovement;
    LuaClass<M> ball("Tovela", "BallMovement", "one ball of a keno draw");
    ball.Base<Behaviour>()
        .Reflective()
        .Method("Init", [](M& m, int num, Optional<int> onMoveEnd, Vector3 midPos, Vector3 endPos, float rotateSpeed, float speed,
                           std::shared_ptr<Sprite> sprite, Color color) {
            m.Init(num, Given(onMoveEnd), midPos, endPos, rotateSpeed, speed, std::move(sprite), color);
        }, "num, onMoveEnd, midPos, endPos, rotateSpeed, speed, sprite, color");
    M::Reflect(ball);
    ball.Field("_onMoveEnd", &M::_onMoveEnd);

    using K = BallController;
    LuaClass<K> draw("Tovela", "BallController", "the keno ball draw: balls released one by one to their slots, with a sound each");
    draw.Base<Behaviour>()
        .Reflective()
        .Method("RunALottery", [](K& k, std::vector<int> lottery, Optional<int> onMoveEnd, bool isAuto, std::vector<int> randomArray) {
            k.RunALottery(lottery, Given(onMoveEnd), isAuto, randomArray);
        }, "lottery, onMoveEnd, isAuto, randomArray")
        .Method("Init", &K::Init);
    K::Reflect(draw);
    draw.Field("_ballList", &K::_ballList);

    ItemHeap::Reflect(LuaClass<ItemHeap>("Tovela", "ItemHeap", "lays its children out in an evenly offset pile")
        .Base<Behaviour>()
        .Reflective()
        .Method("RefreshItem", &ItemHeap::RefreshItem)
        .Method("ClearChild", &ItemHeap::ClearChild));
}

}  // namespace

void RegisterBoardWidgets() {
    // The blink first: the Plinko pegs name it in a field.
    RegisterEffects();
    RegisterPlinko();
    RegisterWheelAndKeno();
}

}  // namespace Tovela::Bindings
