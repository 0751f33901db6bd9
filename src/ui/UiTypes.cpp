/*
 * Hands the component types one by one to TypeRegistry, then binds one animation event name to a
 * member function. The type registrations run on each call, while the binding runs once per
 * process behind a static flag. A new helper component that bundles should be able to name needs
 * its include and its own Register line here.
 */
#include "ui/UiTypes.h"

#include "platform/anim/AnimationEvents.h"
#include "platform/engine/TypeRegistry.h"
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

namespace Tovela {

void RegisterUiHelperTypes() {
    using Engine::TypeRegistry;
    TypeRegistry::Register<FullScreenHelper>();
    TypeRegistry::Register<ScreenAdapter>();
    TypeRegistry::Register<SafeAreaRect>();
    TypeRegistry::Register<SafeArea>();
    TypeRegistry::Register<ScreenBlack>();
    TypeRegistry::Register<ScreenResolutionRatio>();
    TypeRegistry::Register<UIRectUtility>();
    TypeRegistry::Register<AutoSetAnchorPosForIphonex>();
    TypeRegistry::Register<BtnLongPress>();
    TypeRegistry::Register<UIDragHandler>();
    TypeRegistry::Register<EventTriggerUtil>();
    TypeRegistry::Register<ButtonClickPoint>();
    TypeRegistry::Register<UIDragComponent>();
    TypeRegistry::Register<ToggleUtil>();
    TypeRegistry::Register<UIList>();
    TypeRegistry::Register<RichLinkProcess>();
    TypeRegistry::Register<RigParam>();
    TypeRegistry::Register<ABaseLoopView>();
    // This type has no Reflect of its own, yet it is registered like those that expose fields.
    TypeRegistry::Register<SoundWaveEffect>();
    TypeRegistry::Register<AnimatorEvent>();
    TypeRegistry::Register<ChangeImageColor>();
    TypeRegistry::Register<PokerGroupItem>();
    // Keeps its value between calls, so a second call skips the binding below. It is set before
    // the binding, which is therefore attempted only once.
    static bool events = false;
    if (!events) {
        events = true;
        Engine::AnimationEvents::Register<AnimatorEvent>("Event", &AnimatorEvent::Event);
    }
}

}  // namespace Tovela
