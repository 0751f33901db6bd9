// UI widgets, pictures and web requests for scripts. Widget fields declared in the engine's field
// registry (colours, sprites, sizes) are reached through the reflection fallback as well; the
// glue here adds methods, properties with setters and the widgets' events.
#include "script/bindings/Bindings.h"
#include "script/bindings/WidgetEvents.h"

#include "platform/lua/LuaClass.h"
#include "platform/media/Sprite.h"
#include "platform/media/SpriteAtlas.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UITypes.h"
#include "platform/web/WebRequest.h"

namespace Tovela::Bindings {

using namespace Engine;

// Builds the script side of the UI in one pass: pictures first, then placement, drawn widgets,
// interactive widgets, pointer data, canvases, rays and web requests, with the layout and
// scrolling widgets left to the call at the end. Each registration is a builder chain that ties a
// script name to a C++ member or lambda. Where a class here names a base or a widget event also
// registered here, that base or event comes first, so keep that order when adding a type. Object,
// Transform and Behaviour are used as bases but are not registered in this function.
void RegisterUi() {
    // The widgets' component types, creatable by name from templates and scenes.
    RegisterUITypes();
    // Scripts meet these names in three places on Texture2D below: the four-argument constructor,
    // the format property and Reinitialize. The numbers come from the C++ enum, so reordering it
    // there needs no change here, but a new format has no name in scripts until it gets its own
    // line.
    LuaEnum<TextureFormat>("Engine", "TextureFormat")
        .Value("Alpha8", TextureFormat::Alpha8)
        .Value("ARGB4444", TextureFormat::ARGB4444)
        .Value("RGB24", TextureFormat::RGB24)
        .Value("RGBA32", TextureFormat::RGBA32)
        .Value("ARGB32", TextureFormat::ARGB32)
        .Value("RGB565", TextureFormat::RGB565)
        .Value("R16", TextureFormat::R16)
        .Value("RGBA4444", TextureFormat::RGBA4444)
        .Value("BGRA32", TextureFormat::BGRA32)
        .Value("RFloat", TextureFormat::RFloat)
        .Value("RGBAFloat", TextureFormat::RGBAFloat)
        .Value("RG16", TextureFormat::RG16)
        .Value("R8", TextureFormat::R8);
    // The type of Texture2D's filterMode field, which scripts both read and assign.
    LuaEnum<FilterMode>("Engine", "FilterMode")
        .Value("Point", FilterMode::Point)
        .Value("Bilinear", FilterMode::Bilinear)
        .Value("Trilinear", FilterMode::Trilinear);
    // The type of Texture2D's wrapMode field. One value covers the whole texture, as the class
    // below offers no separate setting for each direction.
    LuaEnum<TextureWrapMode>("Engine", "TextureWrapMode")
        .Value("Repeat", TextureWrapMode::Repeat)
        .Value("Clamp", TextureWrapMode::Clamp)
        .Value("Mirror", TextureWrapMode::Mirror)
        .Value("MirrorOnce", TextureWrapMode::MirrorOnce);
    // Several names are registered more than once, each time with another argument list, and
    // together these form the overloads a script can call. The lambdas are needed because a member
    // pointer does not carry C++ default arguments and cannot pick between overloads by itself.
    // Apply therefore has three entries, for zero, one and two arguments. GetPixels() reads
    // through the call without a block, while GetPixels(2, 3, 4, 5) asks for a block 4 wide and 5
    // high at x 2, y 3. The size, format and mipmap properties have getters only; Reinitialize is
    // the call that takes new ones.
    LuaClass<Texture2D>("Engine", "Texture2D", "a picture: decoded, or made and filled in code")
        .Base<Object>()
        .Factory([](int w, int h) { return Texture2D::Create(w, h); }, "width, height")
        .Factory([](int w, int h, TextureFormat f, bool mips) { return Texture2D::Create(w, h, f, mips); },
                 "width, height, format, mipChain")
        .Property("width", &Texture2D::width)
        .Property("height", &Texture2D::height)
        .Property("format", &Texture2D::format)
        .Property("mipmapCount", &Texture2D::mipmapCount)
        .Property("isReadable", &Texture2D::isReadable)
        .Field("wrapMode", &Texture2D::wrapMode)
        .Field("filterMode", &Texture2D::filterMode)
        .Method("GetPixel", &Texture2D::GetPixel, "x, y")
        .Method("SetPixel", &Texture2D::SetPixel, "x, y, color")
        .Method("GetPixelBilinear", &Texture2D::GetPixelBilinear, "u, v")
        .Method("GetPixels", [](const Texture2D& t) { return t.GetPixels(); })
        .Method("GetPixels", [](const Texture2D& t, int x, int y, int w, int h) { return t.GetPixels(x, y, w, h); },
                "x, y, blockWidth, blockHeight")
        .Method("SetPixels", [](Texture2D& t, const std::vector<Color>& c) { t.SetPixels(c); }, "colors")
        .Method("SetPixels", [](Texture2D& t, int x, int y, int w, int h, const std::vector<Color>& c) { t.SetPixels(x, y, w, h, c); },
                "x, y, blockWidth, blockHeight, colors")
        .Method("Apply", [](Texture2D& t) { t.Apply(); })
        .Method("Apply", [](Texture2D& t, bool mips) { t.Apply(mips); }, "updateMipmaps")
        .Method("Apply", [](Texture2D& t, bool mips, bool unreadable) { t.Apply(mips, unreadable); },
                "updateMipmaps, makeNoLongerReadable")
        .Method("Reinitialize", &Texture2D::Reinitialize, "width, height, format, mipChain")
        .Method("LoadImage", [](Texture2D& t, const std::vector<uint8_t>& bytes) { return t.LoadImage(bytes); }, "bytes");
    // Nothing here has a setter, so a script can look at a sprite's region but not move it. The
    // texture getter hands over the raw pointer from inside the smart pointer, so the returned
    // value takes no share in owning the texture.
    LuaClass<Sprite>("Engine", "Sprite", "a region of a texture")
        .Base<Object>()
        .Property("pivot", &Sprite::pivot)
        .Property("rect", &Sprite::rect)
        .Property("texture", [](const Sprite& s) { return s.texture().get(); })
        .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);
    // GetSprite looks up a single sprite by its name, while GetSprites takes no argument. The
    // texture getter unwraps its pointer in the same way as Sprite's does.
    LuaClass<SpriteAtlas>("Engine", "SpriteAtlas", "sprites cut from one packed page, by name")
        .Base<Object>()
        .Property("spriteCount", &SpriteAtlas::spriteCount)
        .Property("texture", [](const SpriteAtlas& a) { return a.texture().get(); })
        .Method("GetSprite", &SpriteAtlas::GetSprite, "name")
        .Method("GetSprites", &SpriteAtlas::GetSprites)
        .Method("CanBindTo", [](const SpriteAtlas& a, Sprite* s) { return a.CanBindTo(s); }, "sprite");

    // The enum is nested in RectTransform in C++ but gets a flat script name. That uses up the
    // plain name Axis in the Engine table, so another axis enum needs a longer name, as
    // GridLayoutGroupAxis has. SetSizeWithCurrentAnchors takes it as its first argument.
    LuaEnum<RectTransform::Axis>("Engine", "Axis").Value("Horizontal", RectTransform::Axis::Horizontal).Value("Vertical", RectTransform::Axis::Vertical);
    // Each writable value goes through a getter and a setter method instead of a plain field, so
    // an assignment from a script runs the same code as a C++ caller's. Keep that form for new
    // members that have a setter. The rect property has a getter only: scripts read the resulting
    // rectangle and change the placement through the other properties.
    LuaClass<RectTransform>("Engine", "RectTransform", "placement of a UI element in its parent's rectangle")
        .Base<Transform>()
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition)
        .Property("offsetMin", &RectTransform::offsetMin, &RectTransform::SetOffsetMin)
        .Property("offsetMax", &RectTransform::offsetMax, &RectTransform::SetOffsetMax)
        .Property("rect", &RectTransform::rect)
        .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors, "axis, size")
        .Method("ForceUpdateRectTransforms", &RectTransform::ForceUpdateRectTransforms);

    // What is registered here reaches Image, RawImage, Text and RichLabel through their Base call,
    // so a member common to the drawn widgets belongs here and not in each of them. The color and
    // raycastTarget entries are plain fields, while rectTransform and canvas can only be read.
    LuaClass<Graphic>("Engine", "Graphic", "base of the drawn widgets")
        .Base<Behaviour>()
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property("rectTransform", &Graphic::rectTransform)
        .Property("canvas", &Graphic::canvas)
        .Method("SetNativeSize", &Graphic::SetNativeSize);
    // The type and fillMethod properties cross to scripts as whole numbers, because no script enum
    // is registered for them here. A script must pass the number of an existing enumerator, and
    // inserting one in the middle of either C++ enum changes what the numbers already used in
    // scripts mean. Of the fill settings, only fillAmount is assigned through a setter method.
    LuaClass<Image>("Engine", "Image", "a sprite on the UI")
        .Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Property("type", [](const Image& i) { return static_cast<int>(i.type); },
                  [](Image& i, int t) { i.type = static_cast<Image::Type>(t); })
        .Property("fillMethod", [](const Image& i) { return static_cast<int>(i.fillMethod); },
                  [](Image& i, int m) { i.fillMethod = static_cast<Image::FillMethod>(m); });
    // Unlike Image, which shows a Sprite, this widget takes the texture itself, and uvRect is the
    // part of it to show. Both are plain fields.
    LuaClass<RawImage>("Engine", "RawImage", "a whole texture on the UI")
        .Base<Graphic>()
        .Field("texture", &RawImage::texture)
        .Field("uvRect", &RawImage::uvRect);
    // An assignment to text goes through SetText, not straight into a member, so the label's own
    // handling of new text also runs for scripts. The preferred sizes are getters only; to impose
    // a size on a layout, a script uses LayoutElement instead.
    LuaClass<Text>("Engine", "Text", "a plain text label")
        .Base<Graphic>()
        .Property("text", &Text::text, &Text::SetText)
        .Field("fontSize", &Text::fontSize)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("supportRichText", &Text::supportRichText)
        .Property("preferredWidth", &Text::preferredWidth)
        .Property("preferredHeight", &Text::preferredHeight);
    // Here plainText is a method and text a property, so scripts write label:plainText() with
    // parentheses but label.text without them.
    LuaClass<RichLabel>("Engine", "RichLabel", "a rich-text label with links")
        .Base<Graphic>()
        .Property("text", &RichLabel::text, &RichLabel::SetText)
        .Field("fontSize", &RichLabel::fontSize)
        .Field("lineSpacing", &RichLabel::lineSpacing)
        .Method("plainText", &RichLabel::plainText);

    // The types listed after the widget are what the event passes to its listeners; a click passes
    // nothing, so there are none. The event type is registered before Button, whose onClick
    // property hands it out.
    RegisterWidgetEvent<Button>("Engine", "ButtonClickedEvent");
    // Listeners get one float, the same type the slider's value has.
    RegisterWidgetEvent<Slider, float>("Engine", "SliderEvent");
    // Listeners get one bool, the toggle's on or off state.
    RegisterWidgetEvent<Toggle, bool>("Engine", "ToggleEvent");
    // The interactable field is the widget's own flag, which scripts may write. IsInteractable is
    // a call that asks the widget, so test that one before acting on a widget and use the field to
    // switch it. Scrollbar and InputField, registered later by RegisterUiWidgetSet, also build on
    // this class.
    LuaClass<Selectable>("Engine", "Selectable", "base of the interactive widgets")
        .Base<Behaviour>()
        .Field("interactable", &Selectable::interactable)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Method("IsInteractable", &Selectable::IsInteractable);
    // WidgetEventOf turns the event member into a getter. No setter is given, so scripts work with
    // the button's own event object instead of putting another in its place.
    LuaClass<Button>("Engine", "Button", "a clickable widget").Base<Selectable>().Property("onClick", WidgetEventOf(&Button::onClick));
    // The limits, the whole-number switch and the two forms of the value depend on one another, so
    // each is assigned through its setter and none is exposed as a plain field.
    // SetValueWithoutNotify suits a script that brings the slider in line with its own data, above
    // all from inside an onValueChanged listener, where a notifying write could call the listener
    // again.
    LuaClass<Slider>("Engine", "Slider", "a value between limits, dragged")
        .Base<Selectable>()
        .Property("onValueChanged", WidgetEventOf(&Slider::onValueChanged))
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValue)
        .Property("normalizedValue", &Slider::normalizedValue, &Slider::SetNormalizedValue)
        .Method("SetValueWithoutNotify", &Slider::SetValueWithoutNotify, "value");
    // The group property links a toggle to a ToggleGroup, whose own script class is registered
    // later, in RegisterEditing. As with the slider, the WithoutNotify method is for showing a
    // state without announcing it.
    LuaClass<Toggle>("Engine", "Toggle", "an on/off widget")
        .Base<Selectable>()
        .Property("onValueChanged", WidgetEventOf(&Toggle::onValueChanged))
        .Property("isOn", &Toggle::isOn, &Toggle::SetIsOn)
        .Property("group", &Toggle::group, &Toggle::SetGroup)
        .Method("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify, "value");

    // Value() makes this a copied type, and the properties have getters only, so a script cannot
    // steer the event by writing to it. The button is passed as its number. The three object
    // properties unwrap their handles with Get() each time they are read. The two world positions
    // are lifted out of nested raycast results: worldPosition from the current raycast,
    // pressWorldPosition from the one at the press.
    LuaClass<PointerEventData>("Engine", "PointerEventData", "one pointer's state at a UI event (a copy in scripts)")
        .Value()
        .Property("pointerId", [](const PointerEventData& e) { return e.pointerId; })
        .Property("button", [](const PointerEventData& e) { return static_cast<int>(e.button); })
        .Property("position", [](const PointerEventData& e) { return e.position; })
        .Property("delta", [](const PointerEventData& e) { return e.delta; })
        .Property("pressPosition", [](const PointerEventData& e) { return e.pressPosition; })
        .Property("clickCount", [](const PointerEventData& e) { return e.clickCount; })
        .Property("clickTime", [](const PointerEventData& e) { return e.clickTime; })
        .Property("dragging", [](const PointerEventData& e) { return e.dragging; })
        .Property("eligibleForClick", [](const PointerEventData& e) { return e.eligibleForClick; })
        .Property("pointerEnter", [](const PointerEventData& e) { return e.pointerEnter.Get(); })
        .Property("pointerPress", [](const PointerEventData& e) { return e.pointerPress.Get(); })
        .Property("pointerDrag", [](const PointerEventData& e) { return e.pointerDrag.Get(); })
        .Property("worldPosition", [](const PointerEventData& e) { return e.pointerCurrentRaycast.worldPosition; })
        .Property("pressWorldPosition", [](const PointerEventData& e) { return e.pointerPressRaycast.worldPosition; })
        .Method("IsPointerMoving", &PointerEventData::IsPointerMoving);

    // Static() means that scripts use the class itself and make no instances. The static
    // properties are read without parentheses, as in Engine.Input.mousePosition, and call their
    // C++ getter. The three mouse methods take the button's number and differ in what they ask:
    // held, just pressed or just released.
    LuaClass<Input>("Engine", "Input", "this frame's pointer and keyboard input")
        .Static()
        .StaticProperty("inputString", &Input::inputString)
        .StaticProperty("mousePosition", &Input::mousePosition)
        .StaticProperty("touchCount", &Input::touchCount)
        .StaticMethod("GetMouseButton", &Input::GetMouseButton, "button")
        .StaticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown, "button")
        .StaticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp, "button");

    // The type of Canvas.renderMode. Being registered, it lets scripts use names there, unlike
    // Image's type and fillMethod.
    LuaEnum<RenderMode>("Engine", "RenderMode")
        .Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace);
    // The renderMode property reads and writes the member directly, while scaleFactor is assigned
    // through its setter. ForceUpdateCanvases is static, so it is called on the class and not on
    // one canvas.
    LuaClass<Canvas>("Engine", "Canvas", "the root of a UI tree")
        .Base<Behaviour>()
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("overrideSorting", &Canvas::overrideSorting)
        .Field("planeDistance", &Canvas::planeDistance)
        .Property("renderMode", [](const Canvas& c) { return c.renderMode; }, [](Canvas& c, RenderMode m) { c.renderMode = m; })
        .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor)
        .Property("rootCanvas", &Canvas::rootCanvas)
        .StaticMethod("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases);
    // The type of CanvasScaler.uiScaleMode, nested in C++ but flat in the Engine table.
    LuaEnum<CanvasScaler::ScaleMode>("Engine", "ScaleMode", "how a canvas scaler scales its canvas")
        .Value("ConstantPixelSize", CanvasScaler::ScaleMode::ConstantPixelSize)
        .Value("ScaleWithScreenSize", CanvasScaler::ScaleMode::ScaleWithScreenSize)
        .Value("ConstantPhysicalSize", CanvasScaler::ScaleMode::ConstantPhysicalSize);
    // The type of CanvasScaler.screenMatchMode. The matchWidthOrHeight property belongs with the
    // first mode, which shares its name.
    LuaEnum<CanvasScaler::ScreenMatchMode>("Engine", "ScreenMatchMode", "how a scaling canvas meets the screen's shape")
        .Value("MatchWidthOrHeight", CanvasScaler::ScreenMatchMode::MatchWidthOrHeight)
        .Value("Expand", CanvasScaler::ScreenMatchMode::Expand)
        .Value("Shrink", CanvasScaler::ScreenMatchMode::Shrink);
    // The modes and factors are properties with setters, but the reference resolution is given by
    // a method call, so scripts cannot set it by assignment.
    LuaClass<CanvasScaler>("Engine", "CanvasScaler", "scales a canvas to the screen")
        .Base<Behaviour>()
        .Property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode)
        .Property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::SetScreenMatchMode)
        .Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight)
        .Property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor)
        .Method("SetReferenceResolution", &CanvasScaler::SetReferenceResolution, "resolution");

    // Scripts may switch ignoreReversedGraphics; the canvas and the camera come from getters and
    // cannot be assigned here.
    LuaClass<GraphicRaycaster>("Engine", "GraphicRaycaster", "finds the widgets of its canvas under a pointer")
        .Base<Behaviour>()
        .Field("ignoreReversedGraphics", &GraphicRaycaster::ignoreReversedGraphics)
        .Property("canvas", &GraphicRaycaster::canvas)
        .Property("eventCamera", &GraphicRaycaster::eventCamera);
    // The direction is brought to unit length in both places where a script can supply it, the
    // factory and the property setter, so a distance given to GetPoint is a true length along the
    // ray. For example, a direction of (3, 0, 4) has length 5 and is stored as (0.6, 0, 0.8). Any
    // new way of setting the direction must do the same. The __eq operator compares contents, so
    // two separate copies of one ray are equal in Lua.
    LuaClass<Ray>("Engine", "Ray", "a half-line in space: origin and unit direction (a copy in scripts)")
        .Value()
        .Factory([](Vector3 origin, Vector3 direction) { return Ray{origin, direction.normalized()}; }, "origin, direction")
        .Property("origin", [](const Ray& r) { return r.origin; }, [](Ray& r, Vector3 o) { r.origin = o; })
        .Property("direction", [](const Ray& r) { return r.direction; },
                  [](Ray& r, Vector3 d) { r.direction = d.normalized(); })
        .Method("GetPoint", &Ray::GetPoint, "distance")
        .Operator("__eq", [](const Ray& a, const Ray& b) { return a == b; })
        .Operator("__tostring", [](const Ray& r) {
            // The fixed text takes 27 characters, which leaves room for six numbers of up to 22
            // characters each, plus the ending zero. If the text were longer, snprintf would cut
            // it off at the buffer's size.
            char buf[160];
            // An origin of (1, 2, 3) with direction (0, 0, 1) prints as "Origin: (1.00, 2.00,
            // 3.00), Dir: (0.00, 0.00, 1.00)". With two decimals, rays that differ slightly can
            // print alike, so compare rays with == and not by their text.
            std::snprintf(buf, sizeof buf, "Origin: (%.2f, %.2f, %.2f), Dir: (%.2f, %.2f, %.2f)", r.origin.x, r.origin.y,
                          r.origin.z, r.direction.x, r.direction.y, r.direction.z);
            // Copies the text out of the local buffer, which is gone once the lambda returns.
            return std::string(buf);
        });
    // The flat counterpart of Ray, with the same rule: the factory and the direction setter both
    // pass the vector through Ray2D::Unit, so the stored direction keeps unit length.
    LuaClass<Ray2D>("Engine", "Ray2D", "a half-line in the plane: origin and unit direction (a copy in scripts)")
        .Value()
        .Factory([](Vector2 origin, Vector2 direction) { return Ray2D{origin, Ray2D::Unit(direction)}; }, "origin, direction")
        .Property("origin", [](const Ray2D& r) { return r.origin; }, [](Ray2D& r, Vector2 o) { r.origin = o; })
        .Property("direction", [](const Ray2D& r) { return r.direction; },
                  [](Ray2D& r, Vector2 d) { r.direction = Ray2D::Unit(d); })
        .Method("GetPoint", &Ray2D::GetPoint, "distance")
        .Operator("__eq", [](const Ray2D& a, const Ray2D& b) { return a == b; })
        .Operator("__tostring", [](const Ray2D& r) {
            // With 23 characters of fixed text, this leaves room for four numbers of up to 24
            // characters each and the ending zero.
            char buf[120];
            // A ray from (0, 0) made with direction (3, 4) holds (0.6, 0.8) and prints as "Origin:
            // (0.00, 0.00), Dir: (0.60, 0.80)".
            std::snprintf(buf, sizeof buf, "Origin: (%.2f, %.2f), Dir: (%.2f, %.2f)", r.origin.x, r.origin.y, r.direction.x,
                          r.direction.y);
            // Returned as a string of its own, since buf does not outlive the call.
            return std::string(buf);
        });

    // No factory is registered, so a script starts with the static Get. It then sets headers and
    // the timeout, calls SendWebRequest and yields the request, which Awaitable() allows. Headers
    // have to be set before sending, as they go out with the request. After the wait, check
    // isNetworkError and isHttpError before using text: a 404, for instance, is an answer from the
    // server with a responseCode, while a network error concerns the connection itself.
    LuaClass<WebRequest>("Engine", "WebRequest", "an HTTP request; yield it from a frame task to wait for it")
        .Awaitable()
        .StaticMethod("Get", &WebRequest::Get, "url")
        .Method("SetRequestHeader", &WebRequest::SetRequestHeader, "name, value")
        .Method("SetTimeout", &WebRequest::SetTimeout, "seconds")
        .Method("SendWebRequest", &WebRequest::SendWebRequest)
        .Method("Abort", &WebRequest::Abort)
        .Method("GetResponseHeader", [](const WebRequest& r, const std::string& n) { return r.GetResponseHeader(n); }, "name")
        .Property("isDone", &WebRequest::isDone)
        .Property("isNetworkError", &WebRequest::isNetworkError)
        .Property("isHttpError", &WebRequest::isHttpError)
        .Property("error", &WebRequest::error)
        .Property("responseCode", &WebRequest::responseCode)
        .Property("downloadProgress", &WebRequest::downloadProgress)
        .Property("text", &WebRequest::text)
        .Property("url", &WebRequest::url);
    // Kept last because the widgets it adds build on classes registered above, such as Selectable
    // for Scrollbar and InputField.
    RegisterUiWidgetSet();
}

}  // namespace Tovela::Bindings
