// The layout, scroll and input widgets and the recycling scroll views for scripts.
#include "script/bindings/Bindings.h"

#include "platform/lua/LuaClass.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RecycleGridView.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RecycleListView.h"
#include "platform/ui/RecycleStaggeredGridView.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Scrollbar.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/ToggleGroup.h"
#include "platform/ui/UIGradient.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "script/bindings/WidgetEvents.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// An empty tag type. LuaClass needs a C++ type to register against, and the script class named
// LayoutRebuilder mixes functions of two C++ classes, LayoutRebuilder and LayoutUtility, so it is
// tied to this tag and not to either of them. No object of it is made here.
struct LayoutApi {};

// Registers the layout types from the general to the special: first the alignment enum that
// LayoutGroup uses, then the common base, the row and column base, and the concrete groups. Each
// grid or fitter enum stands before the class with fields of that type. Most settings are plain
// fields, which only store a value; the layout pass then uses them.
void RegisterLayout() {
    // The type of LayoutGroup's childAlignment field. The names give the vertical place first and
    // the horizontal one second, so UpperRight is the top right corner.
    LuaEnum<TextAnchor>("Engine", "TextAnchor", "where text or children sit in their rectangle")
        .Value("UpperLeft", TextAnchor::UpperLeft)
        .Value("UpperCenter", TextAnchor::UpperCenter)
        .Value("UpperRight", TextAnchor::UpperRight)
        .Value("MiddleLeft", TextAnchor::MiddleLeft)
        .Value("MiddleCenter", TextAnchor::MiddleCenter)
        .Value("MiddleRight", TextAnchor::MiddleRight)
        .Value("LowerLeft", TextAnchor::LowerLeft)
        .Value("LowerCenter", TextAnchor::LowerCenter)
        .Value("LowerRight", TextAnchor::LowerRight);
    // All of these are assigned through setters, so the element's own code runs on every change a
    // script makes. Each size comes in three kinds, minimum, preferred and flexible, for each of
    // the two directions, and layoutPriority ranks this component against other sources of sizes
    // on the same object.
    LuaClass<LayoutElement>("Engine", "LayoutElement", "overrides the sizes an object reports to its layout group")
        .Base<Behaviour>()
        .Property("ignoreLayout", &LayoutElement::ignoreLayout, &LayoutElement::SetIgnoreLayout)
        .Property("minWidth", &LayoutElement::minWidth, &LayoutElement::SetMinWidth)
        .Property("minHeight", &LayoutElement::minHeight, &LayoutElement::SetMinHeight)
        .Property("preferredWidth", &LayoutElement::preferredWidth, &LayoutElement::SetPreferredWidth)
        .Property("preferredHeight", &LayoutElement::preferredHeight, &LayoutElement::SetPreferredHeight)
        .Property("flexibleWidth", &LayoutElement::flexibleWidth, &LayoutElement::SetFlexibleWidth)
        .Property("flexibleHeight", &LayoutElement::flexibleHeight, &LayoutElement::SetFlexibleHeight)
        .Property("layoutPriority", &LayoutElement::layoutPriority, &LayoutElement::SetLayoutPriority);
    // Rows, columns and grids inherit these members, so none of them registers padding or
    // childAlignment again. The preferred sizes are read through lambdas that make the call on a
    // LayoutGroup reference. That works whichever class declares the getter, whereas a member
    // pointer has the type of the declaring class. They have no setter, as they are the group's
    // own result.
    LuaClass<LayoutGroup>("Engine", "LayoutGroup", "base of the layout groups")
        .Base<Behaviour>()
        .Field("padding", &LayoutGroup::padding)
        .Field("childAlignment", &LayoutGroup::childAlignment)
        .Property("preferredWidth", [](const LayoutGroup& g) { return g.preferredWidth(); })
        .Property("preferredHeight", [](const LayoutGroup& g) { return g.preferredHeight(); });
    using HV = HorizontalOrVerticalLayoutGroup;
    // Holds everything rows and columns have in common. The childControl and childForceExpand
    // switches come in pairs, one for width and one for height, so each direction can be set by
    // itself.
    LuaClass<HV>("Engine", "HorizontalOrVerticalLayoutGroup", "a row or a column of children")
        .Base<LayoutGroup>()
        .Field("spacing", &HV::spacing)
        .Field("childForceExpandWidth", &HV::childForceExpandWidth)
        .Field("childForceExpandHeight", &HV::childForceExpandHeight)
        .Field("childControlWidth", &HV::childControlWidth)
        .Field("childControlHeight", &HV::childControlHeight)
        .Field("reverseArrangement", &HV::reverseArrangement);
    // Adds no members, but scripts need the entry to name the row group as a type apart from the
    // column group.
    LuaClass<HorizontalLayoutGroup>("Engine", "HorizontalLayoutGroup", "children in a row").Base<HV>();
    // Like the row group, it takes all its members from the shared base.
    LuaClass<VerticalLayoutGroup>("Engine", "VerticalLayoutGroup", "children in a column").Base<HV>();
    // The name carries its owner's name in front, because script enums share the one Engine table
    // and plain Corner would not say whose corner it is. Used by startCorner.
    LuaEnum<GridLayoutGroup::Corner>("Engine", "GridLayoutGroupCorner", "where a grid starts")
        .Value("UpperLeft", GridLayoutGroup::Corner::UpperLeft)
        .Value("UpperRight", GridLayoutGroup::Corner::UpperRight)
        .Value("LowerLeft", GridLayoutGroup::Corner::LowerLeft)
        .Value("LowerRight", GridLayoutGroup::Corner::LowerRight);
    // This one cannot be called just Axis, since RegisterUi has already given that name to
    // RectTransform's enum. Scripts must use this enum for startAxis and the other for
    // SetSizeWithCurrentAnchors.
    LuaEnum<GridLayoutGroup::Axis>("Engine", "GridLayoutGroupAxis", "the axis a grid fills first")
        .Value("Horizontal", GridLayoutGroup::Axis::Horizontal)
        .Value("Vertical", GridLayoutGroup::Axis::Vertical);
    // Works together with constraintCount: with FixedColumnCount and a count of 3, seven children
    // need three rows, the last holding one child.
    LuaEnum<GridLayoutGroup::Constraint>("Engine", "GridLayoutGroupConstraint", "what fixes a grid's column or row count")
        .Value("Flexible", GridLayoutGroup::Constraint::Flexible)
        .Value("FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount)
        .Value("FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount);
    // Builds on LayoutGroup directly and not on the row and column base, so it registers a spacing
    // of its own and has none of the childControl or childForceExpand switches. Only
    // constraintCount is assigned through a setter; the rest are plain fields.
    LuaClass<GridLayoutGroup>("Engine", "GridLayoutGroup", "children in a grid of equal cells")
        .Base<LayoutGroup>()
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Property("constraintCount", &GridLayoutGroup::constraintCount, &GridLayoutGroup::SetConstraintCount);
    // Used twice by the fitter below, once for each direction.
    LuaEnum<ContentSizeFitter::FitMode>("Engine", "FitMode", "what a content size fitter sizes to")
        .Value("Unconstrained", ContentSizeFitter::FitMode::Unconstrained)
        .Value("MinSize", ContentSizeFitter::FitMode::MinSize)
        .Value("PreferredSize", ContentSizeFitter::FitMode::PreferredSize);
    // The two directions are independent, so a label can, for example, keep its width with
    // Unconstrained and follow its text in height with PreferredSize.
    LuaClass<ContentSizeFitter>("Engine", "ContentSizeFitter", "sizes its rectangle to its content")
        .Base<Behaviour>()
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
    // Since layout passes run every frame by themselves, scripts need this class only when a
    // result is wanted at once. A script that has just changed a text or added children calls
    // ForceRebuildLayoutImmediate on the layout root first and reads sizes afterwards. The two
    // size queries come from LayoutUtility, but scripts find them under this same name.
    LuaClass<LayoutApi>("Engine", "LayoutRebuilder", "runs layout passes (every frame by itself)")
        .Static()
        .StaticMethod("ForceRebuildLayoutImmediate", &LayoutRebuilder::ForceRebuildLayoutImmediate, "layoutRoot")
        .StaticMethod("GetPreferredSize", &LayoutUtility::GetPreferredSize, "rect, axis")
        .StaticMethod("GetMinSize", &LayoutUtility::GetMinSize, "rect, axis");
}

// Registers Scrollbar before ScrollRect, because a scroll view's scrollbar properties hand out and
// accept scrollbars. Each event type is registered ahead of the class whose onValueChanged returns
// it.
void RegisterScrolling() {
    // Listeners get a single float, as a scrollbar has one value along its track.
    RegisterWidgetEvent<Scrollbar, float>("Engine", "ScrollbarEvent");
    // Named after its owner to keep it apart from the gradient's direction enum, which scripts
    // know as GradientDirection.
    LuaEnum<Scrollbar::Direction>("Engine", "ScrollbarDirection")
        .Value("LeftToRight", Scrollbar::Direction::LeftToRight)
        .Value("RightToLeft", Scrollbar::Direction::RightToLeft)
        .Value("BottomToTop", Scrollbar::Direction::BottomToTop)
        .Value("TopToBottom", Scrollbar::Direction::TopToBottom);
    // The value, size and numberOfSteps properties go through setters, since together they decide
    // where the handle sits; handleRect and direction are plain fields. SetValueWithoutNotify is
    // the form to use when a script only mirrors a position and its listeners should stay quiet.
    LuaClass<Scrollbar>("Engine", "Scrollbar", "a handle of some size along a track")
        .Base<Selectable>()
        .Field("handleRect", &Scrollbar::handleRect)
        .Field("direction", &Scrollbar::direction)
        .Property("value", &Scrollbar::value, &Scrollbar::SetValue)
        .Property("size", &Scrollbar::size, &Scrollbar::SetSize)
        .Property("numberOfSteps", &Scrollbar::numberOfSteps, &Scrollbar::SetNumberOfSteps)
        .Property("onValueChanged", WidgetEventOf(&Scrollbar::onValueChanged))
        .Method("SetValueWithoutNotify", &Scrollbar::SetValueWithoutNotify, "value");
    // The payload is one Vector2 and not two floats, because a scroll view can move in both
    // directions at once. It has the same type as normalizedPosition.
    RegisterWidgetEvent<ScrollRect, Vector2>("Engine", "ScrollRectEvent");
    // Registered ahead of ScrollRect, like the other enums that stand before their classes.
    LuaEnum<ScrollRect::MovementType>("Engine", "MovementType", "what a scroll view does at its content's edges")
        .Value("Unrestricted", ScrollRect::MovementType::Unrestricted)
        .Value("Elastic", ScrollRect::MovementType::Elastic)
        .Value("Clamped", ScrollRect::MovementType::Clamped);
    // Has no members beyond Behaviour's. The entry exists so that scripts can refer to the mask by
    // its type.
    LuaClass<RectMask2D>("Engine", "RectMask2D", "clips the pictures below it to its rectangle").Base<Behaviour>();
    // The builder is kept in a variable here, unlike the single chains elsewhere, because it has
    // to be handed to a function of ScrollRect halfway through.
    LuaClass<ScrollRect> scroll("Engine", "ScrollRect", "a content rectangle dragged inside a viewport");
    // The base is set first, and the builder it returns is passed on, so that ScrollRect can
    // register its simple fields itself. A plain field of ScrollRect is therefore added in that
    // function, while members with getters and setters are added below.
    ScrollRect::PlainFields(scroll.Base<Behaviour>());
    // Goes on with the same builder. The lambda for normalizedPosition gives the setter exactly
    // one Vector2 argument, which is the shape a property needs. The horizontal and vertical
    // positions have their own properties, so a script can scroll one way without reading and
    // rewriting the other. Assigning a scrollbar goes through a setter, which gives the view the
    // chance to connect to it. StopMovement takes no arguments and suits a script that wants to
    // halt a moving view before placing it.
    scroll.Property("velocity", &ScrollRect::velocity, &ScrollRect::SetVelocity)
        .Property("normalizedPosition", &ScrollRect::normalizedPosition,
                  [](ScrollRect& s, Vector2 p) { s.SetNormalizedPosition(p); })
        .Property("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                  &ScrollRect::SetHorizontalNormalizedPosition)
        .Property("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition, &ScrollRect::SetVerticalNormalizedPosition)
        .Property("horizontalScrollbar", &ScrollRect::horizontalScrollbar, &ScrollRect::SetHorizontalScrollbar)
        .Property("verticalScrollbar", &ScrollRect::verticalScrollbar, &ScrollRect::SetVerticalScrollbar)
        .Property("onValueChanged", WidgetEventOf(&ScrollRect::onValueChanged))
        .Method("StopMovement", &ScrollRect::StopMovement);
}

// Covers text input, and also toggle groups and the gradient, which need nothing from each other.
// Only InputField has an event, so one event type is registered.
void RegisterEditing() {
    // One event type serves three events of the field, onValueChanged, onEndEdit and onSubmit,
    // since each passes a string to its listeners.
    RegisterWidgetEvent<InputField, std::string>("Engine", "InputFieldEvent");
    // The type of InputField.contentType, which is assigned through SetContentType and not written
    // as a plain field, so the field can act on the change.
    LuaEnum<InputField::ContentType>("Engine", "ContentType", "what an input field takes")
        .Value("Standard", InputField::ContentType::Standard)
        .Value("Autocorrected", InputField::ContentType::Autocorrected)
        .Value("IntegerNumber", InputField::ContentType::IntegerNumber)
        .Value("DecimalNumber", InputField::ContentType::DecimalNumber)
        .Value("Alphanumeric", InputField::ContentType::Alphanumeric)
        .Value("Name", InputField::ContentType::Name)
        .Value("EmailAddress", InputField::ContentType::EmailAddress)
        .Value("Password", InputField::ContentType::Password)
        .Value("Pin", InputField::ContentType::Pin)
        .Value("Custom", InputField::ContentType::Custom);
    // The type of InputField.lineType, which unlike contentType is a plain field.
    LuaEnum<InputField::LineType>("Engine", "LineType", "what enter does in an input field")
        .Value("SingleLine", InputField::LineType::SingleLine)
        .Value("MultiLineSubmit", InputField::LineType::MultiLineSubmit)
        .Value("MultiLineNewline", InputField::LineType::MultiLineNewline);
    // The two ends of the selection are separate properties for scripts, but C++ sets them
    // together, so each setter passes the other end's current value along. With the anchor at 2
    // and the focus at 5, assigning 0 to the anchor calls SetSelection(0, 5), and then assigning 3
    // to the focus calls SetSelection(0, 3). Neither setter may drop the other end, or changing
    // one would move both. Assigning text goes through SetText; SetTextWithoutNotify is the
    // separate call for filling the field without telling its listeners.
    LuaClass<InputField>("Engine", "InputField", "a text input field")
        .Base<Selectable>()
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Property("text", &InputField::text, &InputField::SetText)
        .Property("contentType", &InputField::contentType, &InputField::SetContentType)
        .Field("lineType", &InputField::lineType)
        .Property("characterLimit", &InputField::characterLimit, &InputField::SetCharacterLimit)
        .Field("readOnly", &InputField::readOnly)
        .Field("onFocusSelectAll", &InputField::onFocusSelectAll)
        .Property("isFocused", &InputField::isFocused)
        .Property("caretPosition", &InputField::caretPosition, &InputField::SetCaretPosition)
        .Property("selectionAnchorPosition", &InputField::selectionAnchorPosition,
                  [](InputField& f, int a) { f.SetSelection(a, f.selectionFocusPosition()); })
        .Property("selectionFocusPosition", &InputField::selectionFocusPosition,
                  [](InputField& f, int p) { f.SetSelection(f.selectionAnchorPosition(), p); })
        .Property("onValueChanged", WidgetEventOf(&InputField::onValueChanged))
        .Property("onEndEdit", WidgetEventOf(&InputField::onEndEdit))
        .Property("onSubmit", WidgetEventOf(&InputField::onSubmit))
        .Method("SetTextWithoutNotify", &InputField::SetTextWithoutNotify, "text")
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField)
        .Method("SelectAll", &InputField::SelectAll)
        .Method("MoveTextStart", &InputField::MoveTextStart, "shift")
        .Method("MoveTextEnd", &InputField::MoveTextEnd, "shift");
    // SetAllTogglesOff has two forms: without an argument it passes true for sendCallback, so
    // listeners are told, and a script that wants silence passes false. NotifyToggleOn has only
    // the short form, which fixes its second C++ argument to true. Toggles join a group through
    // their own group property, registered with Toggle in RegisterUi; this class has no method for
    // adding one.
    LuaClass<ToggleGroup>("Engine", "ToggleGroup", "toggles of which one is on")
        .Base<Behaviour>()
        .Field("allowSwitchOff", &ToggleGroup::allowSwitchOff)
        .Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn)
        .Method("ActiveToggles", &ToggleGroup::ActiveToggles)
        .Method("GetFirstActiveToggle", &ToggleGroup::GetFirstActiveToggle)
        .Method("SetAllTogglesOff", [](ToggleGroup& g) { g.SetAllTogglesOff(true); })
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff, "sendCallback")
        .Method("NotifyToggleOn", [](ToggleGroup& g, Toggle* t) { g.NotifyToggleOn(t, true); }, "toggle")
        .Method("EnsureValidState", &ToggleGroup::EnsureValidState);
    // With Angle the blend follows the angle field of the class below; the other two values name a
    // fixed direction.
    LuaEnum<UIGradient::Direction>("Engine", "GradientDirection")
        .Value("Horizontal", UIGradient::Direction::Horizontal)
        .Value("Vertical", UIGradient::Direction::Vertical)
        .Value("Angle", UIGradient::Direction::Angle);
    // All settings are plain fields. Evaluate takes a point in normalized coordinates, so a script
    // can ask for the blend at a place without knowing the graphic's size in pixels.
    LuaClass<UIGradient>("Engine", "UIGradient", "two colours blended over a graphic")
        .Base<Behaviour>()
        .Field("direction", &UIGradient::direction)
        .Field("color1", &UIGradient::color1)
        .Field("color2", &UIGradient::color2)
        .Field("angle", &UIGradient::angle)
        .Field("offset", &UIGradient::offset)
        .Method("Evaluate", &UIGradient::Evaluate, "normalizedPoint");
}

// Registers the item types first, then the base of the views, then the three views. They follow
// one pattern: a script calls the view's Init method once with the total count and a callback, the
// callback is asked for an item by position, and NewListViewItem supplies one for a prefab name.
// Later changes go through SetListItemCount and the Refresh methods. Since items are reused, a
// script should go by an item's ItemIndex and not remember which object showed which entry.
void RegisterRecyclingViews() {
    using IB = RecycleItemBase;
    // The index, id and prefab name are given as getters even though they are data members,
    // because Field would also let scripts write them, and they belong to the view. The User
    // fields are free for scripts. IsInitHandlerCalled is writable too: a script can set it after
    // one-time work such as adding click listeners, and test it when the item comes back, so the
    // listeners are not added twice.
    LuaClass<IB>("Engine", "RecycleItemBase", "what every item of a recycling view carries")
        .Base<Behaviour>()
        .Property("ItemIndex", [](const IB& i) { return i.ItemIndex; })
        .Property("ItemId", [](const IB& i) { return i.ItemId; })
        .Property("ItemPrefabName", [](const IB& i) { return i.ItemPrefabName; })
        .Field("IsInitHandlerCalled", &IB::IsInitHandlerCalled)
        .Field("UserIntData1", &IB::UserIntData1)
        .Field("UserIntData2", &IB::UserIntData2)
        .Field("UserStringData1", &IB::UserStringData1)
        .Field("UserStringData2", &IB::UserStringData2)
        .Property("rectTransform", &IB::rectTransform);
    // Serves both the list and the staggered grid. ParentListView is kept as a handle in C++ and
    // unwrapped with Get() when read, and scripts cannot assign it.
    LuaClass<RecycleListItem>("Engine", "RecycleListItem", "an item of a recycling list or staggered grid")
        .Base<IB>()
        .Field("Padding", &RecycleListItem::Padding)
        .Property("ParentListView", [](const RecycleListItem& i) { return i.ParentListView.Get(); });
    // Row and Column are read-only for the same reason as ItemIndex: the grid decides them. Items
    // of a grid have ParentGridView where list items have ParentListView.
    LuaClass<RecycleGridViewItem>("Engine", "RecycleGridViewItem", "an item of a recycling grid")
        .Base<IB>()
        .Property("Row", [](const RecycleGridViewItem& i) { return i.Row; })
        .Property("Column", [](const RecycleGridViewItem& i) { return i.Column; })
        .Property("ParentGridView", [](const RecycleGridViewItem& i) { return i.ParentGridView.Get(); });
    // The list, the grid and the staggered grid share these members. The createdCount property is
    // handy for checking that recycling works: it should stay far below ItemTotalCount in a long
    // list.
    LuaClass<RecycleViewBase>("Engine", "RecycleViewBase", "base of the recycling scroll views")
        .Base<Behaviour>()
        .Field("cacheMargin", &RecycleViewBase::cacheMargin)
        .Property("scrollRect", &RecycleViewBase::scrollRect)
        .Property("createdCount", &RecycleViewBase::createdCount);
    using LV = RecycleListView;
    // The type of the list's arrangeType field. It covers vertical and horizontal lists, so there
    // is no separate class for each.
    LuaEnum<LV::ArrangeType>("Engine", "ListItemArrangeType", "the direction a recycling list runs")
        .Value("TopToBottom", LV::ArrangeType::TopToBottom)
        .Value("BottomToTop", LV::ArrangeType::BottomToTop)
        .Value("LeftToRight", LV::ArrangeType::LeftToRight)
        .Value("RightToLeft", LV::ArrangeType::RightToLeft);
    // The short overloads fill in the last argument: SetListItemCount(50) means (50, true) and
    // resets the position, while (50, false) is the form for adding entries without jumping back.
    // MovePanelToItemIndex(10) means (10, 0), with no offset. Items may differ in size, so a
    // script that changes the size of a shown item must report it with OnItemSizeChanged.
    // GetShownItemByItemIndex concerns shown items, so be ready for an index that is out of view.
    LuaClass<LV>("Engine", "RecycleListView", "a list that keeps only the items in view alive")
        .Base<RecycleViewBase>()
        .Field("arrangeType", &LV::arrangeType)
        .Field("itemSpacing", &LV::itemSpacing)
        .Method("InitListView", &LV::InitListView, "itemTotalCount, onGetItemByIndex")
        .Method("NewListViewItem", &LV::NewListViewItem, "prefabName")
        .Method("SetListItemCount", [](LV& v, int n) { v.SetListItemCount(n, true); }, "itemCount")
        .Method("SetListItemCount", &LV::SetListItemCount, "itemCount, resetPos")
        .Method("RefreshAllShownItem", &LV::RefreshAllShownItem)
        .Method("RefreshItemByItemIndex", &LV::RefreshItemByItemIndex, "itemIndex")
        .Method("OnItemSizeChanged", &LV::OnItemSizeChanged, "itemIndex")
        .Method("MovePanelToItemIndex", [](LV& v, int i) { v.MovePanelToItemIndex(i, 0); }, "itemIndex")
        .Method("MovePanelToItemIndex", &LV::MovePanelToItemIndex, "itemIndex, offset")
        .Method("GetShownItemByItemIndex", &LV::GetShownItemByItemIndex, "itemIndex")
        .Property("ShownItemCount", &LV::ShownItemCount)
        .Property("ItemTotalCount", &LV::ItemTotalCount);
    using GV = RecycleGridView;
    // Decides how fixedRowOrColumnCount is read. With ColumnCountFixed and a count of 4, ten items
    // need three rows.
    LuaEnum<GV::GridFixedType>("Engine", "GridFixedType", "what a recycling grid keeps fixed")
        .Value("ColumnCountFixed", GV::GridFixedType::ColumnCountFixed)
        .Value("RowCountFixed", GV::GridFixedType::RowCountFixed);
    // Every cell uses the one itemSize, which is why this view has no OnItemSizeChanged, unlike
    // the list and the staggered grid. Its callback is asked by row and column, while the move,
    // refresh and lookup methods still take an item index. The one-argument overloads pass true
    // and 0, just as the list's do. RowCount and ColumnCount are getters only; a script influences
    // them through the item count and the fixed count.
    LuaClass<GV>("Engine", "RecycleGridView", "a grid that keeps only the rows in view alive")
        .Base<RecycleViewBase>()
        .Field("gridFixedType", &GV::gridFixedType)
        .Field("fixedRowOrColumnCount", &GV::fixedRowOrColumnCount)
        .Field("itemSize", &GV::itemSize)
        .Field("itemPadding", &GV::itemPadding)
        .Field("padding", &GV::padding)
        .Method("InitGridView", &GV::InitGridView, "itemTotalCount, onGetItemByRowColumn")
        .Method("NewListViewItem", &GV::NewListViewItem, "prefabName")
        .Method("SetListItemCount", [](GV& v, int n) { v.SetListItemCount(n, true); }, "itemCount")
        .Method("SetListItemCount", &GV::SetListItemCount, "itemCount, resetPos")
        .Method("RefreshAllShownItem", &GV::RefreshAllShownItem)
        .Method("RefreshItemByItemIndex", &GV::RefreshItemByItemIndex, "itemIndex")
        .Method("MovePanelToItemIndex", [](GV& v, int i) { v.MovePanelToItemIndex(i, 0); }, "itemIndex")
        .Method("MovePanelToItemIndex", &GV::MovePanelToItemIndex, "itemIndex, offset")
        .Method("GetShownItemByItemIndex", &GV::GetShownItemByItemIndex, "itemIndex")
        .Property("ShownItemCount", &GV::ShownItemCount)
        .Property("ItemTotalCount", &GV::ItemTotalCount)
        .Property("RowCount", &GV::RowCount)
        .Property("ColumnCount", &GV::ColumnCount);
    using SV = RecycleStaggeredGridView;
    // Items have heights of their own here, so OnItemSizeChanged is present again, and the
    // callback goes by a single index, as in the list. The columnWidth property can only be read,
    // whereas columnCount and the spacings are plain fields. The short overloads of
    // SetListItemCount and MovePanelToItemIndex fill in the same values as in the other two views,
    // so keep all three in step when changing a default.
    LuaClass<SV>("Engine", "RecycleStaggeredGridView", "columns of items of their own heights, recycled")
        .Base<RecycleViewBase>()
        .Field("columnCount", &SV::columnCount)
        .Field("columnSpacing", &SV::columnSpacing)
        .Field("itemSpacing", &SV::itemSpacing)
        .Field("padding", &SV::padding)
        .Method("InitStaggeredGridView", &SV::InitStaggeredGridView, "itemTotalCount, onGetItemByIndex")
        .Method("NewListViewItem", &SV::NewListViewItem, "prefabName")
        .Method("SetListItemCount", [](SV& v, int n) { v.SetListItemCount(n, true); }, "itemCount")
        .Method("SetListItemCount", &SV::SetListItemCount, "itemCount, resetPos")
        .Method("RefreshAllShownItem", &SV::RefreshAllShownItem)
        .Method("RefreshItemByItemIndex", &SV::RefreshItemByItemIndex, "itemIndex")
        .Method("OnItemSizeChanged", &SV::OnItemSizeChanged, "itemIndex")
        .Method("MovePanelToItemIndex", [](SV& v, int i) { v.MovePanelToItemIndex(i, 0); }, "itemIndex")
        .Method("MovePanelToItemIndex", &SV::MovePanelToItemIndex, "itemIndex, offset")
        .Method("GetShownItemByItemIndex", &SV::GetShownItemByItemIndex, "itemIndex")
        .Property("ShownItemCount", &SV::ShownItemCount)
        .Property("ItemTotalCount", &SV::ItemTotalCount)
        .Property("columnWidth", &SV::columnWidth);
}

}  // namespace

// The one function here that other files can call, as the four it runs sit in an unnamed
// namespace. RegisterUi calls it last, once Selectable, Toggle and RectTransform have their script
// classes.
void RegisterUiWidgetSet() {
    RegisterLayout();
    // Comes before the recycling views, whose scrollRect property returns a ScrollRect.
    RegisterScrolling();
    RegisterEditing();
    RegisterRecyclingViews();
}

}  // namespace Tovela::Bindings
