// Script registrations for the Plinko board, the lucky wheel and keno balls, ripple and blink.
// PlayBlink and RippleEffect have glue with exactly the members the game scripts call; every
// other widget of the family is marked as reached through the reflection fallback, with all its
// operations and fields listed so that the reference shows them. Registering a component type
// here also makes it creatable by name from templates and scenes.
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

    LuaClass<ClickEmit>("Tovela", "ClickEmit", "emits a ripple droplet at a fixed point on every press")
        .Base<Behaviour>()
        .Reflective()
        .Field("ripple", &ClickEmit::ripple)
        .Field("x", &ClickEmit::x)
        .Field("y", &ClickEmit::y);

    LuaClass<EffectLayer>("Tovela", "EffectLayer", "restarts a group of particle systems and sets their draw order")
        .Base<Behaviour>()
        .Reflective()
        .Method("SetOrderinLayer", &EffectLayer::SetOrderinLayer, "order, recursion")
        .Method("Play", &EffectLayer::Play, "isAll")
        .Field("particleSystems", &EffectLayer::particleSystems);
}

void RegisterPlinko() {
    LuaClass<PlinkoSpecialNode>("Tovela", "PlinkoSpecialNode", "the two looks of a Plinko board's bonus peg")
        .Base<Behaviour>()
        .Reflective()
        .Method("ShowNormal", &PlinkoSpecialNode::ShowNormal)
        .Method("ShowSpecial", &PlinkoSpecialNode::ShowSpecial)
        .Field("normal", &PlinkoSpecialNode::normal)
        .Field("special", &PlinkoSpecialNode::special);

    using N = PlinkoNode;
    LuaClass<N>("Tovela", "PlinkoNode", "one peg of a Plinko board: its waypoints, successors and flash")
        .Base<Behaviour>()
        .Reflective()
        .Method("GetLines", &N::GetLines, "isLeft")
        .Method("GetNext", &N::GetNext, "isLeft")
        .Method("ShowBlink", &N::ShowBlink)
        .Method("SetData", &N::SetData, "column, row")
        .Field("leftLines", &N::leftLines)
        .Field("rightLines", &N::rightLines)
        .Field("left", &N::left)
        .Field("right", &N::right)
        .Field("nextLeft", &N::nextLeft)
        .Field("nextRigth", &N::nextRigth)
        .Field("bink", &N::bink)
        .Field("column", &N::column)
        .Field("row", &N::row)
        .Field("isSpecial", &N::isSpecial);

    using L = PlinkoLineDataCreator;
    LuaClass<L>("Tovela", "PlinkoLineDataCreator", "Plinko paths (true = left) that land in a given slot")
        .Static()
        .Reflective()
        .StaticMethod("GetLineData", &L::GetLineData, "lineCount, pos, hit")
        .StaticMethod("SwapIndexLogic", [](std::vector<bool> list) { return L::SwapIndexLogic(list); }, "list")
        .StaticMethod("Shuffle", &ShuffleTable, "list")
        .StaticMethod("SwapIndex", &SwapTableEntries, "list, index1, index2");

    using B = PlinkoBall;
    LuaClass<B>("Tovela", "PlinkoBall", "one Plinko ball following its path peg by peg")
        .Base<Behaviour>()
        .Reflective()
        .Method("Run", [](B& b, float speed, PlinkoNode* node, Optional<int> onHit, Optional<int> onHitBouns,
                          Optional<int> onMoveComplate) { b.Run(speed, node, Given(onHit), Given(onHitBouns), Given(onMoveComplate)); },
                "moveSpeed, node, onHit, onHitBouns, onMoveComplate")
        .Method("SetRunData", &B::SetRunData, "data")
        .Method("SetPause", &B::SetPause)
        .Method("SetResume", &B::SetResume)
        .Method("IsRuning", &B::IsRuning)
        .Property("Move", &B::Move, &B::SetMove)
        .Field("moveSpeed", &B::moveSpeed)
        .Field("targetPosition", &B::targetPosition)
        .Field("move", &B::move)
        .Field("ballLines", &B::ballLines)
        .Field("ballLineIndex", &B::ballLineIndex)
        .Field("node", &B::node)
        .Field("isLeftNode", &B::isLeftNode)
        .Field("onMoveComplate", &B::onMoveComplate)
        .Field("onHitBouns", &B::onHitBouns)
        .Field("onHit", &B::onHit)
        .Field("moveLine", &B::moveLine)
        .Field("ballId", &B::ballId)
        .Field("isPause", &B::isPause)
        .Field("leftRightData", &B::leftRightData);

    // The launcher before the board: the board names it in a field.
    using BC = PlinkonBallCreator;
    LuaClass<BC>("Tovela", "PlinkonBallCreator", "launches Plinko balls with given outcomes and pools them")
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
        .Method("CreateBall", &BC::CreateBall, "firstNode")
        .Field("plinkoBall", &BC::plinkoBall)
        .Field("mineBall", &BC::mineBall)
        .Field("moveSpeed", &BC::moveSpeed)
        .Field("line8scale", &BC::line8scale)
        .Field("line10scale", &BC::line10scale)
        .Field("line12scale", &BC::line12scale)
        .Field("ballId", &BC::ballId)
        .Field("balls", &BC::balls);

    using C = PlinkoCreator;
    LuaClass<C>("Tovela", "PlinkoCreator", "builds a Plinko board's pegs and links them")
        .Base<Behaviour>()
        .Reflective()
        .Method("InitRect", &C::InitRect)
        .Method("Create", &C::Create)
        .Method("CreateLine", &C::CreateLine, "line, allCount")
        .Method("CreateLink", &C::CreateLink)
        .Method("Clear", &C::Clear)
        .Method("Run", &C::Run)
        .Method("GetFirstNode", &C::GetFirstNode)
        .Field("LineCount", &C::LineCount)
        .Field("ItemParent", &C::ItemParent)
        .Field("template", &C::nodeTemplate)
        .Field("gapWidth", &C::gapWidth)
        .Field("gapHight", &C::gapHight)
        .Field("ballCreator", &C::ballCreator)
        .Field("rect", &C::rect)
        .Field("areaWidth", &C::areaWidth)
        .Field("areaHight", &C::areaHight)
        .Field("firstNode", &C::firstNode)
        .Field("special", &C::special)
        .Field("specailNode", &C::specailNode);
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
    LuaClass<W>("Tovela", "LuckyWheel", "a wheel that spins up and comes to rest at a given angle, then calls back")
        .Base<Behaviour>()
        .Reflective()
        .Method("Init", &W::Init, "velocity, noneVelocity, accelerateTime, minTime")
        .Method("SwitchStart", [](W& w, float endAngle, Optional<> onFinish) { w.SwitchStart(endAngle, Given(onFinish)); },
                "endAngle, onFinish")
        .Method("SwitchStopReady", &W::SwitchStopReady)
        .Method("SwitchStop", &W::SwitchStop)
        .Method("SwitchNone", &W::SwitchNone)
        .Method("GetCurClockwiseAngle", &W::GetCurClockwiseAngle)
        .Property("EndAngle", &W::EndAngle, &W::SetEndAngle)
        .Field("node", &W::node)
        .Field("_velocity", &W::_velocity)
        .Field("_noneVelocity", &W::_noneVelocity)
        .Field("_accelerateTime", &W::_accelerateTime)
        .Field("_minTime", &W::_minTime)
        .Field("_onFinish", &W::_onFinish)
        .Field("_state", &W::_state)
        .Field("_tempAngle", &W::_tempAngle)
        .Field("_time", &W::_time)
        .Field("_factor", &W::_factor)
        .Field("_endAngle", &W::_endAngle);

    using M = BallMovement;
    LuaClass<M>("Tovela", "BallMovement", "one ball of a keno draw")
        .Base<Behaviour>()
        .Reflective()
        .Method("Init", [](M& m, int num, Optional<int> onMoveEnd, Vector3 midPos, Vector3 endPos, float rotateSpeed, float speed,
                           std::shared_ptr<Sprite> sprite, Color color) {
            m.Init(num, Given(onMoveEnd), midPos, endPos, rotateSpeed, speed, std::move(sprite), color);
        }, "num, onMoveEnd, midPos, endPos, rotateSpeed, speed, sprite, color")
        .Field("richLabelUgui", &M::richLabelUgui)
        .Field("image", &M::image)
        .Field("_midPos", &M::_midPos)
        .Field("_endPos", &M::_endPos)
        .Field("_rotateSpeed", &M::_rotateSpeed)
        .Field("_speed", &M::_speed)
        .Field("_isMove", &M::_isMove)
        .Field("_targetPos", &M::_targetPos)
        .Field("_onMoveEnd", &M::_onMoveEnd)
        .Field("_num", &M::_num);

    using K = BallController;
    LuaClass<K>("Tovela", "BallController", "the keno ball draw: balls released one by one to their slots, with a sound each")
        .Base<Behaviour>()
        .Reflective()
        .Method("RunALottery", [](K& k, std::vector<int> lottery, Optional<int> onMoveEnd, bool isAuto, std::vector<int> randomArray) {
            k.RunALottery(lottery, Given(onMoveEnd), isAuto, randomArray);
        }, "lottery, onMoveEnd, isAuto, randomArray")
        .Method("Init", &K::Init)
        .Field("startPos", &K::startPos)
        .Field("midPos", &K::midPos)
        .Field("endPos", &K::endPos)
        .Field("ballBlueprint", &K::ballBlueprint)
        .Field("ballParent", &K::ballParent)
        .Field("speed", &K::speed)
        .Field("sprites", &K::sprites)
        .Field("colors", &K::colors)
        .Field("_ballList", &K::_ballList)
        .Field("_isAuto", &K::_isAuto)
        .Field("_backgroundLayer", &K::_backgroundLayer)
        .Field("time", &K::time)
        .Field("rotateSpeed", &K::rotateSpeed)
        .Field("speedMultiple", &K::speedMultiple)
        .Field("rotateSpeedMultiple", &K::rotateSpeedMultiple)
        .Field("intervals", &K::intervals)
        .Field("autoIntervals", &K::autoIntervals);

    LuaClass<ItemHeap>("Tovela", "ItemHeap", "lays its children out in an evenly offset pile")
        .Base<Behaviour>()
        .Reflective()
        .Method("RefreshItem", &ItemHeap::RefreshItem)
        .Method("ClearChild", &ItemHeap::ClearChild)
        .Field("xDistance", &ItemHeap::xDistance)
        .Field("yDistance", &ItemHeap::yDistance);
}

}  // namespace

void RegisterBoardWidgets() {
    // The blink first: the Plinko pegs name it in a field.
    RegisterEffects();
    RegisterPlinko();
    RegisterWheelAndKeno();
}

}  // namespace Tovela::Bindings
