// Fonts and pictures from a bundle reaching the renderer: arbitrary bytes taken as a font file
// and a picture, shown by a label (measured, wrapped, best fit, styled) and an image (sliced,
// tiled or filled by a border the input chooses) on a small screen, then drawn. Nothing may
// crash; a font FreeType refuses must be refused with a reason, and the frame keeps its size.
//
// Input: byte 0 chooses the image type, the label's options and the text; bytes 1..2 (little
// endian) are the font's length, then the font's bytes, then the picture's.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/media/Font.h"
#include "platform/media/FontLibrary.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"

using namespace Engine;

namespace {

const bool kSetUp = [] {
    Texture2D::SetMaxDecodeDimension(256);
    Runtime::Get().UseSteppedClock(1.0 / 60.0);
    return true;
}();

RectTransform* Place(Transform* parent, Rect r, float turn) {
    auto* rt = RectTransform::Create("piece", parent);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(r.size());
    rt->SetAnchoredPosition(r.position());
    if (turn != 0) rt->SetLocalRotation(Quaternion::Euler(0, 0, turn));
    return rt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kSetUp;
    if (size < 3) return 0;
    const uint8_t mode = data[0];
    size_t fontLength = static_cast<size_t>(data[1]) | static_cast<size_t>(data[2]) << 8;
    if (fontLength > size - 3) fontLength = size - 3;
    std::vector<uint8_t> fontBytes(data + 3, data + 3 + fontLength);
    std::vector<uint8_t> picture(data + 3 + fontLength, data + size);

    Screen::SetResolution(64, 48);
    auto font = Font::FromBytes(std::move(fontBytes), "fuzz");
    if (!font && font.error().empty()) std::abort();
    if (font) FontLibrary::Register("fuzz", font.value());

    auto* root = RectTransform::Create("canvas");
    root->gameObject()->AddComponent<Canvas>();
    const float turn = (mode & 0x80) ? 33.f : 0.f;

    auto texture = Texture2D::Create(2, 2, TextureFormat::RGBA32, false);
    if (!picture.empty() && texture->LoadImage(picture)) {
        auto sprite = Sprite::Create(texture);
        const float b = static_cast<float>(mode & 7);
        sprite->SetBorder({b, b * 2, b, b * 3});
        auto* image = Place(root, {30, 20, 40.f + static_cast<float>(mode & 15), 20}, turn)->gameObject()->AddComponent<Image>();
        image->sprite = sprite;
        image->type = static_cast<Image::Type>((mode >> 3) & 3);
        image->fillMethod = static_cast<Image::FillMethod>(mode % 5);
        image->fillOrigin = mode & 3;
        image->SetFillAmount(static_cast<float>(mode) / 255.f);
        image->preserveAspect = mode & 0x40;
        image->color = Color(1, 0.5f, 1, 0.75f);
    }

    static const char* const texts[4] = {"AB W", "<b>A</b><i>B</i> <u>W</u><s>A</s>", "WWWWWWWWWW AB\nB",
                                         "<size=30>A</size><color=#f00>B</color>\xe4\xbd\xa0"};
    auto* text = Place(root, {32, 24, 50, 30}, turn)->gameObject()->AddComponent<Text>();
    text->font = "fuzz";
    text->fontSize = 4 + (mode & 31);
    text->resizeTextForBestFit = mode & 0x20;
    text->horizontalOverflow = (mode & 0x10) ? HorizontalWrapMode::Overflow : HorizontalWrapMode::Wrap;
    text->alignment = static_cast<TextAnchor>(mode % 9);
    text->SetText(texts[mode & 3]);
    auto* rich = Place(root, {20, 10, 30, 20}, -turn)->gameObject()->AddComponent<RichLabel>();
    rich->SetText(texts[(mode >> 2) & 3]);
    (void)text->preferredWidth();

    Canvas::ForceUpdateCanvases();
    SoftwareRenderer renderer;
    const Frame frame = renderer.Render();
    if (frame.width != 64 || frame.height != 48) std::abort();
    Runtime::Get().Reset();
    FontLibrary::Unregister("fuzz");
    return 0;
}
