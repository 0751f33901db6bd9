/*
 * Enters the UI component types into TypeRegistry from a single function. Registration is by
 * explicit template argument, so a new component needs both its header above and a line in the
 * list.
 */
#include "platform/ui/UITypes.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/RecycleGridView.h"
#include "platform/ui/RecycleListView.h"
#include "platform/ui/RecycleStaggeredGridView.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIGradient.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace Engine {

void RegisterUITypes() {
    TypeRegistry::Register<RectTransform>();
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Canvas>();
    TypeRegistry::Register<CanvasScaler>();
    TypeRegistry::Register<CanvasGroup>();
    TypeRegistry::Register<GraphicRaycaster>();
    TypeRegistry::Register<EventSystem>();
    TypeRegistry::Register<Image>();
    TypeRegistry::Register<RawImage>();
    TypeRegistry::Register<Text>();
    TypeRegistry::Register<RichLabel>();
    TypeRegistry::Register<Button>();
    // The reflected isOn is written through the setter that fires no event on this toggle, whereas
    // group goes through SetGroup, which can register the toggle and switch others off.
    TypeRegistry::Register<Toggle>();
    TypeRegistry::Register<Slider>();
    TypeRegistry::Register<EventTrigger>();
    TypeRegistry::Register<InputField>();
    TypeRegistry::Register<ScrollRect>();
    TypeRegistry::Register<Scrollbar>();
    // Only allowSwitchOff is reflected. The list of toggles is not, since toggles add themselves
    // when they are enabled or given a group.
    TypeRegistry::Register<ToggleGroup>();
    TypeRegistry::Register<LayoutElement>();
    TypeRegistry::Register<HorizontalLayoutGroup>();
    TypeRegistry::Register<VerticalLayoutGroup>();
    TypeRegistry::Register<GridLayoutGroup>();
    TypeRegistry::Register<ContentSizeFitter>();
    // All five reflected members are plain fields, with no setter to run: Evaluate reads them
    // afresh on each call, so a changed offset or colour shows in the next result.
    TypeRegistry::Register<UIGradient>();
    TypeRegistry::Register<RecycleListView>();
    // Item types are registered separately from the views, each with its own line.
    TypeRegistry::Register<RecycleListItem>();
    TypeRegistry::Register<RecycleGridView>();
    TypeRegistry::Register<RecycleGridViewItem>();
    TypeRegistry::Register<RecycleStaggeredGridView>();
}

}  // namespace Engine
