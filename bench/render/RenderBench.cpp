// The cost of one picture: a 1080 x 1920 frame of a lobby like the demo's (a background, top and
// bottom bars, a banner, twelve game tiles with frames, icons, badges and titles, buttons: 41
// images, most of them sliced or scaled sprites, and 20 labels) drawn by the software renderer,
// beside pixman compositing the same layers directly in the same run: the same sprites at the
// same rectangles (nine pieces for a sliced one) and the same glyphs at the same places, with
// the layout and the glyph masks made beforehand. The difference is what the renderer adds:
// walking the scene in draw order, laying out the labels and mapping rectangles.
//
// Single-threaded, real time: the best of eight rounds of ten frames for each side, the sides
// taking turns.
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/media/Font.h"
#include "platform/media/Sprite.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

using namespace Engine;

namespace {

constexpr int kW = 1080, kH = 1920;

struct Layer {
    Rect rect;        // canvas pixels from the lower-left corner
    int sprite = -1;  // into the sprites; -1 for a label
    bool sliced = false;
    Color color = Color::white();
    std::string text;
    int fontSize = 0;
    Graphic* graphic = nullptr;
};

std::shared_ptr<Sprite> MakeSprite(int w, int h, Color a, Color b, float border) {
    auto tex = Texture2D::Create(w, h, TextureFormat::RGBA32, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float t = static_cast<float>(x + y) / static_cast<float>(w + h);
            Color c = Color::Lerp(a, b, t);
            // Round corners leave transparent pixels, as UI art has.
            const float cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
            if (cx < 6 && cy < 6 && std::hypot(6 - cx, 6 - cy) > 6) c.a = 0;
            tex->SetPixel(x, y, c);
        }
    tex->Apply();
    auto s = Sprite::Create(tex);
    s->SetBorder({border, border, border, border});
    return s;
}

std::vector<Layer> Lobby() {
    std::vector<Layer> L;
    auto img = [&](Rect r, int sprite, bool sliced = false, Color c = Color::white()) {
        Layer l;
        l.rect = r;
        l.sprite = sprite;
        l.sliced = sliced;
        l.color = c;
        L.push_back(l);
    };
    auto label = [&](Rect r, std::string text, int size, Color c = Color::white()) {
        Layer l;
        l.rect = r;
        l.text = std::move(text);
        l.fontSize = size;
        l.color = c;
        L.push_back(l);
    };
    // 0 background, 1 bar, 2 tile frame, 3 icon, 4 badge, 5 button, 6 banner
    img({0, 0, kW, kH}, 0);
    img({0, kH - 180, kW, 180}, 1, true);
    img({30, kH - 160, 140, 140}, 3);
    label({190, kH - 80, 400, 50}, "LuckyPlayer 88", 40);
    label({190, kH - 140, 300, 50}, "Level 23", 32, Color(1, 0.9f, 0.5f));
    img({600, kH - 130, 320, 80}, 5, true);
    img({610, kH - 120, 60, 60}, 4);
    label({680, kH - 125, 230, 60}, "1,250,000", 40, Color(1, 0.85f, 0.2f));
    img({940, kH - 140, 110, 100}, 5, true);
    img({40, kH - 520, 1000, 300}, 6, true);
    for (int i = 0; i < 12; ++i) {
        const float x = 30 + static_cast<float>(i % 3) * 345, y = kH - 900 - static_cast<float>(i / 3) * 330;
        img({x, y, 330, 310}, 2, true);
        img({x + 25, y + 80, 280, 210}, 3);
        if (i % 3 == 0) img({x + 230, y + 230, 90, 70}, 4, false, Color(1, 0.3f, 0.3f));
        label({x + 10, y + 15, 310, 55}, "Game " + std::to_string(i + 1) + " Fortune", 34);
    }
    img({0, 0, kW, 220}, 1, true);
    const char* names[5] = {"Home", "Events", "Shop", "Friends", "More"};
    for (int i = 0; i < 5; ++i) {
        const float x = 20 + static_cast<float>(i) * 212;
        img({x + 56, 90, 100, 100}, 4);
        label({x, 20, 212, 60}, names[i], 32);
    }
    return L;
}

double MeanMs(int frames, const std::function<void()>& once) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) once();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// The two sides take turns in rounds, and each keeps its best round: on a shared machine the
// other processes then slow both alike, and a round that was interrupted does not count.
std::pair<double, double> Compare(const std::function<void()>& a, const std::function<void()>& b) {
    for (int i = 0; i < 5; ++i) {
        a();
        b();
    }
    double bestA = 1e9, bestB = 1e9;
    for (int round = 0; round < 8; ++round) {
        bestA = std::min(bestA, MeanMs(10, a));
        bestB = std::min(bestB, MeanMs(10, b));
    }
    return {bestA, bestB};
}

// --- the peer: pixman directly ---

pixman_image_t* PixmanOf(const Texture2D& t, std::vector<uint32_t>& store) {
    const int w = t.width(), h = t.height();
    store.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color c = t.GetPixel(x, h - 1 - y);
            auto ch = [&](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v * c.a, 0.f, 1.f) * 255)); };
            store[static_cast<size_t>(y) * w + x] =
                static_cast<uint32_t>(std::lround(c.a * 255)) << 24 | ch(c.b) << 16 | ch(c.g) << 8 | ch(c.r);
        }
    return pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, store.data(), w * 4);
}

// Source part (sx, sy, sw, sh; y down) scaled onto the frame box (x, y, w, h; y down).
void Blit(pixman_image_t* src, pixman_image_t* dst, double sx, double sy, double sw, double sh, int x, int y, int w, int h) {
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(sw / w);
    t.matrix[1][1] = pixman_double_to_fixed(sh / h);
    t.matrix[0][2] = pixman_double_to_fixed(sx - x * sw / w);
    t.matrix[1][2] = pixman_double_to_fixed(sy - y * sh / h);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(src, PIXMAN_REPEAT_PAD);
    pixman_image_composite32(PIXMAN_OP_OVER, src, nullptr, dst, x, y, 0, 0, x, y, w, h);
}

struct PeerGlyph {
    pixman_image_t* mask;
    int x, y, w, h;
    pixman_image_t* color;
};

}  // namespace

int main() {
    Runtime::Get().UseSteppedClock(1.0 / 60.0);
    Screen::SetResolution(kW, kH);
    std::vector<std::shared_ptr<Sprite>> sprites = {
        MakeSprite(256, 512, Color(0.1f, 0.05f, 0.3f), Color(0.3f, 0.1f, 0.5f), 0),
        MakeSprite(64, 64, Color(0.5f, 0.2f, 0.1f), Color(0.8f, 0.5f, 0.1f), 16),
        MakeSprite(96, 96, Color(0.9f, 0.7f, 0.2f), Color(0.6f, 0.3f, 0.1f), 24),
        MakeSprite(128, 128, Color(0.2f, 0.6f, 0.9f), Color(0.9f, 0.2f, 0.6f), 0),
        MakeSprite(48, 48, Color(1, 1, 0.3f), Color(1, 0.5f, 0), 0),
        MakeSprite(48, 48, Color(0.2f, 0.8f, 0.3f), Color(0.1f, 0.4f, 0.1f), 12),
        MakeSprite(200, 60, Color(0.8f, 0.1f, 0.1f), Color(0.3f, 0.0f, 0.5f), 20),
    };
    std::vector<Layer> layers = Lobby();

    auto* root = RectTransform::Create("Lobby");
    root->gameObject()->AddComponent<Canvas>();
    int images = 0, labels = 0;
    for (Layer& l : layers) {
        auto* rt = RectTransform::Create("layer", root);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(l.rect.size());
        rt->SetAnchoredPosition(l.rect.position());
        if (l.sprite >= 0) {
            auto* im = rt->gameObject()->AddComponent<Image>();
            im->sprite = sprites[static_cast<size_t>(l.sprite)];
            im->type = l.sliced ? Image::Type::Sliced : Image::Type::Simple;
            im->color = l.color;
            l.graphic = im;
            ++images;
        } else {
            auto* t = rt->gameObject()->AddComponent<Text>();
            t->fontSize = l.fontSize;
            t->color = l.color;
            t->alignment = TextAnchor::MiddleCenter;
            t->SetText(l.text);
            l.graphic = t;
            ++labels;
        }
    }
    Canvas::ForceUpdateCanvases();

    SoftwareRenderer renderer;
    Frame frame(kW, kH);
    auto drawOurs = [&] { renderer.Render(frame); };

    // The peer: the same layers straight through pixman.
    Frame peerFrame(kW, kH);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8b8g8r8, kW, kH,
                                                   reinterpret_cast<uint32_t*>(peerFrame.pixels.data()), peerFrame.stride);
    std::vector<std::vector<uint32_t>> stores(sprites.size());
    std::vector<pixman_image_t*> textures;
    for (size_t i = 0; i < sprites.size(); ++i) textures.push_back(PixmanOf(*sprites[i]->texture(), stores[i]));
    std::vector<std::vector<PeerGlyph>> glyphs(layers.size());
    for (size_t li = 0; li < layers.size(); ++li) {
        const Layer& l = layers[li];
        if (l.sprite >= 0) continue;
        auto* t = static_cast<Text*>(l.graphic);
        const TextArrangement a = TextLayout::Arrange(TextLayout::Parse(t->text(), true), t->LayoutSettings());
        const Rect r = t->rectTransform()->rect();
        for (const PlacedGlyph& g : a.glyphs) {
            const FontFace& face = a.faces[static_cast<size_t>(g.face)];
            const GlyphBitmap* b = face.font->Rasterize(g.glyph, static_cast<int>(std::lround(g.size)), face.embolden, face.slant);
            if (!b) continue;
            const int px = static_cast<int>(std::lround(l.rect.x + g.origin.x - r.x)) + b->left;
            const int py = kH - static_cast<int>(std::lround(l.rect.y + g.origin.y - r.y)) - b->top;
            pixman_color_t c{static_cast<uint16_t>(l.color.r * 65535), static_cast<uint16_t>(l.color.g * 65535),
                             static_cast<uint16_t>(l.color.b * 65535), 65535};
            glyphs[li].push_back({pixman_image_create_bits(PIXMAN_a8, b->width, b->height,
                                                       reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(b->coverage.data())),
                                                       b->stride),
                              px, py, b->width, b->height, pixman_image_create_solid_fill(&c)});
        }
    }
    auto drawPeer = [&] {
        pixman_color_t black{0, 0, 0, 65535};
        pixman_box32_t all{0, 0, kW, kH};
        pixman_image_fill_boxes(PIXMAN_OP_SRC, dst, &black, 1, &all);
        for (size_t li = 0; li < layers.size(); ++li) {
            const Layer& l = layers[li];
            if (l.sprite < 0) {
                for (const PeerGlyph& pg : glyphs[li])
                    pixman_image_composite32(PIXMAN_OP_OVER, pg.color, pg.mask, dst, 0, 0, 0, 0, pg.x, pg.y, pg.w, pg.h);
                continue;
            }
            const Sprite& s = *sprites[static_cast<size_t>(l.sprite)];
            pixman_image_t* src = textures[static_cast<size_t>(l.sprite)];
            const int x0 = static_cast<int>(l.rect.x), y0 = kH - static_cast<int>(l.rect.yMax());
            const int w = static_cast<int>(l.rect.width), h = static_cast<int>(l.rect.height);
            const double sw = s.rect().width, sh = s.rect().height;
            if (!l.sliced) {
                Blit(src, dst, 0, 0, sw, sh, x0, y0, w, h);
                continue;
            }
            const double b = s.border().x;
            const double sxs[4] = {0, b, sw - b, sw}, sys[4] = {0, b, sh - b, sh};
            const int dxs[4] = {x0, x0 + static_cast<int>(b), x0 + w - static_cast<int>(b), x0 + w};
            const int dys[4] = {y0, y0 + static_cast<int>(b), y0 + h - static_cast<int>(b), y0 + h};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    Blit(src, dst, sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j], dxs[i], dys[j],
                         dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]);
        }
    };
    const auto [ours, peer] = Compare(drawOurs, drawPeer);
    const RenderStats stats = renderer.lastStats();

    // The two pictures agree (a few pixels of rounding at piece and glyph edges aside).
    size_t differ = 0;
    for (size_t i = 0; i < frame.pixels.size(); ++i) differ += std::abs(frame.pixels[i] - peerFrame.pixels[i]) > 24;
    std::printf("render  1080x1920 lobby (%d images, %d labels, %d glyphs): %.2f ms a frame\n", images, labels,
                stats.glyphs, ours);
    std::printf("peer    pixman compositing the same layers directly:      %.2f ms a frame\n", peer);
    std::printf("ratio   %.2fx (bar: <= 1.5x and under 8 ms); %.2f%% of channels differ by more than 24\n",
                ours / peer, 100.0 * static_cast<double>(differ) / static_cast<double>(frame.pixels.size()));
    return 0;
}
