// Script registrations for screen adaptation, UI input helpers, layer and display helpers.
// UIRectUtility, SafeAreaRect, ABaseLoopView and AnimatorEvent have glue of their own; the
// others are reached through the reflection fallback (their authored fields come from the
// engine's field registry, their methods and callbacks are listed here).
#include "script/bindings/Bindings.h"

#include "platform/lua/LuaClass.h"
#include "platform/lua/LuaRef.h"
#include "script/bindings/WidgetEvents.h"
#include "ui/ABaseLoopView.h"
#include "ui/AnimatorEvent.h"
#include "ui/AutoSetAnchorPosForIphonex.h"
#include "ui/BtnLongPress.h"
#include "ui/ButtonClickPoint.h"
#include "ui/ChangeImageColor.h"
#include "ui/EventTriggerUtil.h"
#include "ui/FullScreenHelper.h"
#include "ui/PokerGroupItem.h"
#include "ui/RichLinkProcess.h"
#include "ui/RigParam.h"
#include "ui/SafeArea.h"
#include "ui/SafeAreaRect.h"
#include "ui/ScreenAdapter.h"
#include "ui/ScreenBlack.h"
#include "ui/ScreenResolutionRatio.h"
#include "ui/SoundWaveEffect.h"
#include "ui/ToggleUtil.h"
#include "ui/UIDragComponent.h"
#include "ui/UIDragHandler.h"
#include "ui/UIList.h"
#include "ui/UIRectUtility.h"
#include "ui/UiTypes.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// Registers the types that fit panels to the usable screen. The quoted strings are the names
// scripts look up, so a spelling such as CaculateLandScapeMaskArea or OpenAutoRoation has to stay
// for as long as scripts call it, even if the C++ member is renamed; only the member pointer
// beside it follows the C++ side.
void RegisterScreenAdaptation() {
    // The accessor is passed as a lambda, so the instance is fetched when that lambda is called
    // and nothing here keeps a pointer to it.
    LuaClass<UIRectUtility>("Tovela", "UIRectUtility", "coordinates between UI rectangles and screen positions")
        .Base<Behaviour>()
        .Instance([] { return UIRectUtility::Instance(); })
        .Method("ToLocalPoint", &UIRectUtility::ToLocalPoint, "one, two")
        .Method("ToLocalPointByPos", &UIRectUtility::ToLocalPointByPos, "one, position")
        .Method("JudgeOverlap", &UIRectUtility::JudgeOverlap, "rt1, rt2");
    // The two rates and ClipUnSafeArea go through getter and setter pairs, so a script write runs
    // the C++ setter. order is a bare field: assigning it stores the value and runs no code of
    // SafeAreaRect. rectTransform has a getter alone, so scripts can use the transform but not
    // replace it.
    LuaClass<SafeAreaRect>("Tovela", "SafeAreaRect", "a panel kept to the usable area of the screen")
        .Base<Behaviour>()
        .Method("ApplySafeArea", &SafeAreaRect::ApplySafeArea)
        .Property("OperatorMaxRate", &SafeAreaRect::OperatorMaxRate, &SafeAreaRect::SetOperatorMaxRate)
        .Property("OperatorMinRate", &SafeAreaRect::OperatorMinRate, &SafeAreaRect::SetOperatorMinRate)
        .Property("ClipUnSafeArea", &SafeAreaRect::ClipUnSafeArea, &SafeAreaRect::SetClipUnSafeArea)
        .Field("order", &SafeAreaRect::order)
        .Property("rectTransform", &SafeAreaRect::rectTransform);

    using SA = ScreenAdapter;
    // The state is static in C++, and the lambdas read it at each access; copying the values here
    // would freeze them as they were at registration. MaskArea, ShowArea, currentIsLand, m_InitMax
    // and m_InitMin have no setter, so scripts read them but cannot assign them.
    // ClipUnsafeAreaByGame is the one property of this class that can be written.
    LuaClass<SA>("Tovela", "ScreenAdapter", "aspect limits, safe areas, black bars and the orientation")
        .Base<Behaviour>()
        .Reflective()
        .StaticProperty("instance", [] { return SA::instance.Get(); })
        .StaticProperty("MaskArea", [] { return SA::MaskArea; })
        .StaticProperty("ShowArea", [] { return SA::ShowArea; })
        .StaticProperty("currentIsLand", [] { return SA::currentIsLand; })
        .StaticProperty("m_InitMax", [] { return SA::m_InitMax; })
        .StaticProperty("m_InitMin", [] { return SA::m_InitMin; })
        .StaticProperty("SafeWidth", &SA::SafeWidth)
        .StaticProperty("SafeHeight", &SA::SafeHeight)
        .StaticProperty("ClipUnsafeAreaByGame", &SA::ClipUnsafeAreaByGame, &SA::SetClipUnsafeAreaByGame)
        .StaticMethod("Init", &SA::Init)
        .StaticMethod("SetOrientation", &SA::SetOrientation, "orientation")
        .StaticMethod("IsLandscape", &SA::IsLandscape)
        .StaticMethod("GetLimitRange", &SA::GetLimitRange, "wrate, hrate")
        .StaticMethod("GetSafeLimitRange", &SA::GetSafeLimitRange, "wrate, hrate")
        .StaticMethod("AttachNeedMaskUI", &SA::AttachNeedMaskUI, "panel")
        .StaticMethod("DetachNeedMaskUI", &SA::DetachNeedMaskUI, "panel")
        .StaticMethod("RefreshExistUI", &SA::RefreshExistUI)
        .StaticMethod("TryUpdateMaskRect", &SA::TryUpdateMaskRect)
        .StaticMethod("CaculateLandScapeMaskArea", &SA::CaculateLandScapeMaskArea)
        .StaticMethod("UpdateMask", &SA::UpdateMask, "rect")
        .StaticMethod("UpdateLandscapeMask", &SA::UpdateLandscapeMask, "rect")
        .StaticMethod("UpdatePortraitMask", &SA::UpdatePortraitMask, "rect")
        .StaticMethod("LogInfo", &SA::LogInfo, "info");
    // SetLand and CheckLogic need the component of the panel in question; no shared accessor is
    // registered, in contrast to ScreenBlack below.
    LuaClass<SafeArea>("Tovela", "SafeArea", "the older panel fitter, run on every fixed step")
        .Base<Behaviour>()
        .Reflective()
        .Method("SetLand", &SafeArea::SetLand, "island")
        .Method("CheckLogic", &SafeArea::CheckLogic);
    LuaClass<ScreenBlack>("Tovela", "ScreenBlack", "the bars of the older panel fitter")
        .Base<Behaviour>()
        .Reflective()
        .Instance([] { return ScreenBlack::Instance(); })
        .Method("SetRectInfo", &ScreenBlack::SetRectInfo, "safeArea, island");
    LuaClass<ScreenResolutionRatio>("Tovela", "ScreenResolutionRatio", "switches between landscape and portrait")
        .Base<Behaviour>()
        .Reflective()
        .Instance([] { return ScreenResolutionRatio::Instance(); })
        .Method("HengPing", &ScreenResolutionRatio::HengPing)
        .Method("ShuPing", &ScreenResolutionRatio::ShuPing)
        .Method("OpenAutoRoation", &ScreenResolutionRatio::OpenAutoRoation)
        .Method("CloseAutoRoation", &ScreenResolutionRatio::CloseAutoRoation)
        .Method("ChangeScreen", &ScreenResolutionRatio::ChangeScreen);
    // No method is listed, so beyond what Behaviour offers, scripts reach this type through the
    // reflection fallback alone. Dropping Reflective here would leave them with the base members.
    LuaClass<AutoSetAnchorPosForIphonex>("Tovela", "AutoSetAnchorPosForIphonex", "fixed insets for one phone model")
        .Base<Behaviour>()
        .Reflective();
    LuaClass<FullScreenHelper>("Tovela", "FullScreenHelper", "keeps a background 20 % larger than the screen")
        .Base<Behaviour>()
        .Reflective()
        .Method("ApplyFullScreen", &FullScreenHelper::ApplyFullScreen);
}

// Registers components that turn touches into script calls. Two styles occur: BtnLongPress hands
// out event objects as properties, while UIDragHandler, EventTriggerUtil, ButtonClickPoint and
// RichLinkProcess have fields that a script assigns. Assigning such a field replaces what it held
// before.
void RegisterInputHelpers() {
    // The event type gets its Lua name before the class whose onPress, onClick and onClickUp
    // properties hand it out.
    RegisterWidgetEvent<BtnLongPress>("Tovela", "LongPressEvent");
    // isDown, isPress and downTime can be read but not written, so a script can watch a press in
    // progress and cannot start or reset one by assigning them.
    LuaClass<BtnLongPress>("Tovela", "BtnLongPress", "a long press with its own events")
        .Base<Behaviour>()
        .Reflective()
        .Property("onPress", WidgetEventOf(&BtnLongPress::onPress))
        .Property("onClick", WidgetEventOf(&BtnLongPress::onClick))
        .Property("onClickUp", WidgetEventOf(&BtnLongPress::onClickUp))
        .ReadOnlyField("isDown", &BtnLongPress::isDown)
        .ReadOnlyField("isPress", &BtnLongPress::isPress)
        .ReadOnlyField("downTime", &BtnLongPress::downTime);
    // Add and Sub are static in C++ and need no handler. The lambdas take one and ignore it, so
    // the colon form works: handler:Add(a, b) drops the handler and returns UIDragHandler::Add(a,
    // b). Registered directly as methods, the static functions would have no parameter for the
    // object that the colon form passes first.
    LuaClass<UIDragHandler>("Tovela", "UIDragHandler", "pointer and drag events to script callbacks")
        .Base<Behaviour>()
        .Reflective()
        .Field("OnPointerDownAction", &UIDragHandler::OnPointerDownAction)
        .Field("OnPointerClickAction", &UIDragHandler::OnPointerClickAction)
        .Field("OnPointerUpAction", &UIDragHandler::OnPointerUpAction)
        .Field("OnBeginDragAction", &UIDragHandler::OnBeginDragAction)
        .Field("OnDragAction", &UIDragHandler::OnDragAction)
        .Field("OnEndDragAction", &UIDragHandler::OnEndDragAction)
        .Method("GetID", &UIDragHandler::GetID)
        .Method("Add", [](UIDragHandler&, Vector3 a, Vector3 b) { return UIDragHandler::Add(a, b); }, "a, b")
        .Method("Sub", [](UIDragHandler&, Vector3 a, Vector3 b) { return UIDragHandler::Sub(a, b); }, "a, b");
    // The four callbacks accept any eventData from a script and drop it: the C++ side gets
    // nullptr. LuaRef fills the argument position without converting the value to a C++ event. A
    // call from a script therefore says which event happened, but carries no pointer data.
    LuaClass<EventTriggerUtil>("Tovela", "EventTriggerUtil", "an event trigger's pointer events as numbers")
        .Base<Behaviour>()
        .Reflective()
        .Field("onEvent", &EventTriggerUtil::onEvent)
        .Method("OnDownCallBack", [](EventTriggerUtil& u, LuaRef) { u.OnDownCallBack(nullptr); }, "eventData")
        .Method("OnUpCallBack", [](EventTriggerUtil& u, LuaRef) { u.OnUpCallBack(nullptr); }, "eventData")
        .Method("OnExitCallBack", [](EventTriggerUtil& u, LuaRef) { u.OnExitCallBack(nullptr); }, "eventData")
        .Method("OnDragCallBack", [](EventTriggerUtil& u, LuaRef) { u.OnDragCallBack(nullptr); }, "eventData");
    LuaClass<ButtonClickPoint>("Tovela", "ButtonClickPoint", "where a click began")
        .Base<Behaviour>()
        .Reflective()
        .Field("OnPointClick", &ButtonClickPoint::OnPointClick)
        .Field("OnPointClickWordlPosition", &ButtonClickPoint::OnPointClickWordlPosition);
    LuaClass<UIDragComponent>("Tovela", "UIDragComponent", "drags its panel with the finger").Base<Behaviour>().Reflective();
    LuaClass<ToggleUtil>("Tovela", "ToggleUtil", "shows and hides groups of objects with a toggle")
        .Base<Behaviour>()
        .Reflective()
        .Method("OnToggleValueChange", &ToggleUtil::OnToggleValueChange, "ison");
    // Indices go to GetItem and RemoveAt unchanged. Lua tables usually start at 1, but no shift is
    // made here, so a script has to count the way UIList does.
    LuaClass<UIList>("Tovela", "UIList", "an indexable list of transforms")
        .Base<Behaviour>()
        .Reflective()
        .Method("GetLength", &UIList::GetLength)
        .Method("GetItem", &UIList::GetItem, "index")
        .Method("RemoveAt", &UIList::RemoveAt, "index")
        .Method("Add", &UIList::Add, "target");
    LuaClass<RichLinkProcess>("Tovela", "RichLinkProcess", "clicks on links inside rich text")
        .Base<Behaviour>()
        .Reflective()
        .Field("clickCallBack", &RichLinkProcess::clickCallBack);
}

// Registers view and effect components. ABaseLoopView and AnimatorEvent leave out Reflective, so a
// new public member of theirs must be added to the chain here before scripts can use it.
void RegisterDisplayHelpers() {
    LuaClass<ABaseLoopView>("Tovela", "ABaseLoopView", "a list view that reveals its items at a paced rate")
        .Base<Behaviour>()
        .Method("ResetDisplayInterval", &ABaseLoopView::ResetDisplayInterval)
        .Method("GetLastDisplayIndex", &ABaseLoopView::GetLastDisplayIndex)
        .Method("CalculateSize", &ABaseLoopView::CalculateSize, "count");
    // A script assigns OnEvent to listen. Calling Event with a name from a script enters the relay
    // at the same method as an animation event does.
    LuaClass<AnimatorEvent>("Tovela", "AnimatorEvent", "relays animation events to a script")
        .Base<Behaviour>()
        .Method("Event", &AnimatorEvent::Event, "_eventName")
        .Field("OnEvent", &AnimatorEvent::OnEvent);
    // SetRigAlpha is registered twice under one name. The five-argument form passes the script's
    // callback on; the four-argument form fills in nullptr, so SetRigAlpha(1, 0, 0.5, 1) runs as
    // SetRigAlpha(1, 0, 0.5, 1, nullptr). A member pointer carries no default arguments, which is
    // why the short form needs a lambda of its own.
    LuaClass<RigParam>("Tovela", "RigParam", "draw order, visibility, tint and fade of one animated piece")
        .Base<Behaviour>()
        .Reflective()
        .Method("SetOrderinLayer", &RigParam::SetOrderinLayer, "order")
        .Method("SetOrderinLayerSame", &RigParam::SetOrderinLayerSame, "order")
        .Method("SetEffectLayer", &RigParam::SetEffectLayer, "order")
        .Method("SetEffectHigher", &RigParam::SetEffectHigher, "order")
        .Method("HideEffect", &RigParam::HideEffect)
        .Method("ShowEffect", &RigParam::ShowEffect)
        .Method("ReShowEffect", &RigParam::ReShowEffect)
        .Method("HideHigherEffect", &RigParam::HideHigherEffect)
        .Method("ShowHigherEffect", &RigParam::ShowHigherEffect)
        .Method("ReShowHigerEffect", &RigParam::ReShowHigerEffect)
        .Method("SetCanvasLayer", &RigParam::SetCanvasLayer, "order")
        .Method("SetTopCanvas", &RigParam::SetTopCanvas, "order")
        .Method("SetRigAlpha", &RigParam::SetRigAlpha, "value, target, time, ease, callback")
        .Method("SetRigAlpha",
                [](RigParam& r, float value, float target, float time, int ease) { r.SetRigAlpha(value, target, time, ease, nullptr); },
                "value, target, time, ease")
        .Method("SetRigColorGray", &RigParam::SetRigColorGray)
        .Method("SetRigColorWhite", &RigParam::SetRigColorWhite);
    LuaClass<SoundWaveEffect>("Tovela", "SoundWaveEffect", "bars that bounce like a level meter")
        .Base<Behaviour>()
        .Reflective()
        .Method("PlayEffect", &SoundWaveEffect::PlayEffect)
        .Method("StopEffect", &SoundWaveEffect::StopEffect)
        .Method("Play", &SoundWaveEffect::Play);
    // ChangeColor takes no argument, so the tint is not chosen by the call.
    LuaClass<ChangeImageColor>("Tovela", "ChangeImageColor", "tints a group of images")
        .Base<Behaviour>()
        .Reflective()
        .Method("ChangeColor", &ChangeImageColor::ChangeColor)
        .Method("Reset", &ChangeImageColor::Reset);
    LuaClass<PokerGroupItem>("Tovela", "PokerGroupItem", "a card group's id")
        .Base<Behaviour>()
        .Reflective()
        .Method("GetID", &PokerGroupItem::GetID);
}

}  // namespace

// The groups above sit in the unnamed namespace and are reachable only from this file. A new group
// has to be called from here, or its classes stay unknown to scripts.
void RegisterScreenUi() {
    // Creatable by name from templates and scenes, and the animation events' receiver.
    RegisterUiHelperTypes();
    RegisterScreenAdaptation();
    RegisterInputHelpers();
    RegisterDisplayHelpers();
}

}  // namespace Tovela::Bindings
