/*
 * Draws one UI graphic or scene renderer at a time onto the compositor's frame. Projection turns
 * world points into frame pixels with y pointing down. A graphic is then reduced to one affine map
 * from its local rectangle to the frame, a clip box and a colour. Its kind decides whether it
 * becomes text, textured rectangles, solid parallelograms or triangle fans. Lines, particles and
 * meshes are projected point by point instead and drawn as triangles or squares. The compositor's
 * clip is shared state, so each Draw sets it before issuing any drawing.
 */
#include "platform/render/DrawGraphics.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/ParticleSystem.h"
#include "platform/anim/Renderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/render/TextPainter.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask2D.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"

namespace Engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Multiplies channel by channel, alpha included, so white leaves the other colour unchanged.
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The affine map taking three source points onto three frame points; false when either
// triangle has no area.
bool AffineFrom3(const Vector2 s[3], const Vector2 d[3], Affine& out) {
    // Both maps start from the unit triangle (0,0), (1,0), (0,1): the columns are the two edges
    // leaving point 0, and the offset is point 0 itself.
    const Affine src{s[1].x - s[0].x, s[1].y - s[0].y, s[2].x - s[0].x, s[2].y - s[0].y, s[0].x, s[0].y};
    const Affine dst{d[1].x - d[0].x, d[1].y - d[0].y, d[2].x - d[0].x, d[2].y - d[0].y, d[0].x, d[0].y};
    Affine inv;
    // A flat source triangle has no inverse, and a flat frame triangle would cover nothing. `out`
    // is left untouched on false, so callers must test the result.
    if (!src.Invert(inv) || std::fabs(dst.det()) < 1e-9) return false;
    // The right-hand map runs first: source point to unit triangle, then unit triangle to frame.
    out = dst * inv;
    return true;
}

// The frame box of a rect transform's rectangle.
IntBox BoxOf(const RectTransform& rt, const Projection& proj) {
    const auto corners = rt.GetWorldCorners();
    // Starts inside out so that the first corner sets all four sides. A turned rectangle yields
    // the upright box around it, which is larger than the rectangle itself.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vector3& c : corners) {
        const Vector2 p = proj(c);
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    // Rounds to the nearest pixel edge rather than outwards: a side at 10.4 becomes 10 and one at
    // 10.6 becomes 11.
    return {static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), static_cast<int>(std::lround(x1)),
            static_cast<int>(std::lround(y1))};
}

// The clip of a graphic: its camera's viewport cut by every rect mask above it. A scroll view
// clips what lies in its viewport (its own rectangle when it names none).
IntBox ClipOf(const Transform* t, const Projection& proj, IntBox clip) {
    // The node visited just before `at`, so the branch the walk came up through. It is null while
    // `at` is still the graphic's own transform.
    const Transform* child = nullptr;
    for (const Transform* at = t; at; child = at, at = at->parent()) {
        const GameObject* go = at->gameObject();
        if (!go) break;
        if (auto* mask = go->GetComponent<RectMask2D>(); mask && mask->isActiveAndEnabled())
            if (auto* rt = dynamic_cast<const RectTransform*>(at)) clip = clip.Intersect(BoxOf(*rt, proj));
        // Without a named viewport, `child` must be set: the scroll view's own graphic is not cut
        // by its own rectangle, only what lies below it. With a viewport, the cut applies when the
        // walk came up through it or started on it, so a scrollbar beside the viewport stays
        // whole.
        if (auto* scroll = go->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled()) {
            RectTransform* viewport = scroll->viewport.Get();
            if (!viewport) {
                if (auto* rt = dynamic_cast<const RectTransform*>(at); rt && child)
                    clip = clip.Intersect(BoxOf(*rt, proj));
            } else if (child == viewport || t == viewport) {
                clip = clip.Intersect(BoxOf(*viewport, proj));
            }
        }
        // Tested after the masks, so a mask on the root canvas itself still counts, while nothing
        // above that canvas does.
        if (auto* canvas = go->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) break;
    }
    return clip;
}

// A graphic's local coordinates to the frame, exact at three corners of its rectangle.
bool LocalToFrame(const RectTransform& rt, const Rect& r, const Projection& proj, Affine& out) {
    const Matrix4x4 m = rt.localToWorldMatrix();
    // A zero side is replaced by 1, because otherwise the three source points would fall on one
    // line and the map could not be solved.
    const float w = r.width != 0 ? r.width : 1, h = r.height != 0 ? r.height : 1;
    const Vector2 s[3] = {{r.x, r.y}, {r.x + w, r.y}, {r.x, r.y + h}};
    Vector2 d[3];
    for (int i = 0; i < 3; ++i) d[i] = proj(m.MultiplyPoint({s[i].x, s[i].y, 0}));
    return AffineFrom3(s, d, out);
}

// Draws the part `src` (texture pixels, y up) of a texture image onto the local rectangle
// `dst` of a graphic.
void Piece(Compositor& comp, const TextureImage& tex, Rect src, Rect dst, const Affine& local, Color tint,
           Sampling sampling, bool repeat = false) {
    // A negative `dst` size passes and mirrors the picture, since the scales below take its sign.
    // Source sizes must be positive because they are divisors.
    if (src.width <= 0 || src.height <= 0 || dst.width == 0 || dst.height == 0) return;
    // A view of just these pixels keeps neighbours of an atlas out of the filtering.
    const int x0 = static_cast<int>(std::floor(src.x)), x1 = static_cast<int>(std::ceil(src.x + src.width));
    // Flips y-up texture coordinates into top-down rows. In a texture 64 high, a part at y 10 with
    // height 20 has its upper edge at 30, so it covers rows 34 to 54.
    const int yTop = tex.height - static_cast<int>(std::ceil(src.y + src.height));
    const int yBottom = tex.height - static_cast<int>(std::floor(src.y));
    pixman_image_t* view = SubImage(tex, x0, yTop, x1 - x0, yBottom - yTop);
    if (!view) return;
    // Source pixels of the view (y down) to the graphic's local space (y up).
    const double vx0 = src.x - x0, vx1 = vx0 + src.width;
    // The view starts on a whole pixel, but the part may not. With src.x 10.25 and width 5.5, the
    // view spans 10 to 16 and the part lies at 0.25 to 5.75 inside it.
    const double vyTop = (tex.height - (src.y + src.height)) - yTop, vyBottom = vyTop + src.height;
    Affine viewToLocal;
    viewToLocal.a = dst.width / (vx1 - vx0);
    viewToLocal.b = 0;
    viewToLocal.c = 0;
    // Negative because view rows run down while local y runs up. The offsets then pin the part's
    // top-left corner to the top-left of `dst`.
    viewToLocal.d = -dst.height / (vyBottom - vyTop);
    viewToLocal.e = dst.x - viewToLocal.a * vx0;
    viewToLocal.f = (dst.y + dst.height) - viewToLocal.d * vyTop;
    comp.Textured(view, vx0, vyTop, vx1, vyBottom, local * viewToLocal, tint, sampling, repeat);
    pixman_image_unref(view);
}

// Builds the map that takes the unit square onto `dst`, which is the form Solid expects.
void SolidRect(Compositor& comp, Rect dst, const Affine& local, Color color) {
    if (dst.width == 0 || dst.height == 0) return;
    Affine unit{dst.width, 0, 0, dst.height, dst.x, dst.y};
    comp.Solid(local * unit, color);
}

// The fan of a radial fill: the pivot and the points of the rectangle's outline the swept
// angle covers, in sweep order.
std::vector<Vector2> RadialFan(Rect r, Vector2 pivot, float startDeg, float sweepDeg) {
    std::vector<std::pair<float, Vector2>> pts;  // (angle into the sweep, point)
    const float dir = sweepDeg < 0 ? -1.f : 1.f;
    const float total = std::fabs(sweepDeg);
    // Measures how far into the sweep a point lies, from 0 up to 360 in the direction of travel.
    // Values a hair below zero are rounding noise and become 0; without that tolerance a corner
    // exactly on the start ray would jump to almost 360.
    auto into = [&](Vector2 p) {
        float a = std::atan2(p.y - pivot.y, p.x - pivot.x) * 180.f / kPi;
        float rel = (a - startDeg) * dir;
        rel = std::fmod(rel, 360.f);
        if (rel < -1e-3f) rel += 360.f;
        return std::max(rel, 0.f);
    };
    auto hit = [&](float deg) {
        // Where the ray from the pivot at `deg` leaves the rectangle.
        const float dx = std::cos(deg * kPi / 180.f), dy = std::sin(deg * kPi / 180.f);
        float t = 1e30f;
        // The nearest side ahead of the ray wins. The 1e-6 threshold matters when the pivot sits
        // on the outline: at 180 degrees the float sine is a tiny non-zero value, and dividing the
        // zero distance to the bottom edge by it would give t = 0 and collapse the ray onto the
        // pivot.
        if (dx > 1e-6f) t = std::min(t, (r.xMax() - pivot.x) / dx);
        if (dx < -1e-6f) t = std::min(t, (r.xMin() - pivot.x) / dx);
        if (dy > 1e-6f) t = std::min(t, (r.yMax() - pivot.y) / dy);
        if (dy < -1e-6f) t = std::min(t, (r.yMin() - pivot.y) / dy);
        if (t > 1e29f) t = 0;
        return Vector2{pivot.x + dx * t, pivot.y + dy * t};
    };
    pts.push_back({0.f, hit(startDeg)});
    const Vector2 corners[4] = {{r.xMin(), r.yMin()}, {r.xMax(), r.yMin()}, {r.xMax(), r.yMax()}, {r.xMin(), r.yMax()}};
    for (const Vector2& c : corners) {
        // A corner that is the pivot itself, as in a 90-degree fill, has no direction to measure.
        if (std::fabs(c.x - pivot.x) < 1e-4f && std::fabs(c.y - pivot.y) < 1e-4f) continue;
        const float rel = into(c);
        // Keeps corners strictly inside the sweep, as the two ends come from `hit`. For a square
        // with its pivot in the centre, start 90 and sweep -180, the right-hand corners lie at 45
        // and 135 and are kept; the left-hand ones lie at 225 and 315 and are dropped.
        if (rel > 1e-3f && rel < total - 1e-3f) pts.push_back({rel, c});
    }
    pts.push_back({total, hit(startDeg + sweepDeg)});
    // Stable, so that with equal angles the start point stays first and the end point last.
    std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Vector2> tris;
    // Each neighbouring pair of outline points forms one triangle with the pivot, so the four
    // points of that half sweep give three triangles.
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        tris.push_back(pivot);
        tris.push_back(pts[i].second);
        tris.push_back(pts[i + 1].second);
    }
    return tris;
}

}  // namespace

Vector2 Projection::operator()(Vector3 world) const {
    // Without a camera, world units are taken as pixels with y up. In a frame 720 high, y 700
    // lands on row 20.
    if (!camera) return {world.x, static_cast<float>(frameHeight) - world.y};
    const Vector3 p = camera->WorldToScreenPoint(world);
    return {p.x, static_cast<float>(frameHeight) - p.y};
}

IntBox ScreenBox(const RectTransform& rt, const Projection& projection) { return BoxOf(rt, projection); }

struct GraphicPainter::Text {
    TextPainter painter;
};

GraphicPainter::GraphicPainter(Compositor& compositor) : comp_(compositor), text_(std::make_unique<Text>()) {}
// Defined below Text, because deleting the object made by make_unique needs the complete type.
GraphicPainter::~GraphicPainter() = default;

void GraphicPainter::Sweep() { text_->painter.Sweep(); }

void GraphicPainter::Draw(const Graphic& graphic, const Projection& proj, IntBox viewport, RenderStats& stats) {
    const RectTransform* rt = graphic.rectTransform();
    if (!rt) return;
    const Color color = graphic.drawnColor();
    // Invisible graphics leave before any counter changes, so they appear in neither `graphics`
    // nor `masked`.
    if (color.a <= 0) return;
    const Rect r = rt->rect();
    Affine local;
    if (!LocalToFrame(*rt, r, proj, local)) return;
    const IntBox clip = ClipOf(rt, proj, viewport);
    // Culling uses the box around the projected rectangle, so a turned graphic may pass here and
    // still draw nothing visible. Such a graphic counts as drawn.
    if (clip.empty() || BoxOf(*rt, proj).Intersect(clip).empty()) {
        // Labels may overflow their rectangle, so only boxed graphics are skipped early.
        if (!text_->painter.Handles(graphic)) {
            ++stats.masked;
            return;
        }
    }
    comp_.SetClip(clip);
    ++stats.graphics;

    // Text is tried first, so a graphic the text painter handles never reaches the image branches
    // below.
    if (text_->painter.Handles(graphic)) {
        ++stats.labels;
        stats.glyphs += text_->painter.Draw(comp_, graphic, r, local, color);
        return;
    }

    if (const auto* raw = dynamic_cast<const RawImage*>(&graphic)) {
        TextureImage* tex = comp_.Texture(raw->texture);
        // Two cases look alike here: with no texture assigned, the rectangle is filled with plain
        // colour; with a texture that has no pixels, nothing is drawn.
        if (!tex) {
            if (!raw->texture) SolidRect(comp_, r, local, color);
            return;
        }
        const Rect uv = raw->uvRect;
        const Sampling sampling = raw->texture->filterMode == FilterMode::Point ? Sampling::Nearest : Sampling::Bilinear;
        // The small allowance keeps a rectangle that rounding pushed just past 1 on the ordinary
        // path instead of tiling it.
        const bool inside = uv.x >= 0 && uv.y >= 0 && uv.xMax() <= 1.0001f && uv.yMax() <= 1.0001f;
        const Rect src{uv.x * tex->width, uv.y * tex->height, uv.width * tex->width, uv.height * tex->height};
        if (inside) {
            Piece(comp_, *tex, src, r, local, color, sampling);
        } else {
            // UV rectangles beyond the texture tile it (or stretch its edge when it clamps).
            const bool repeat = raw->texture->wrapMode != TextureWrapMode::Clamp;
            // Uses the whole texture image, not a view, so that tiling repeats at the texture's
            // own size. A uv rectangle (0, 0, 2, 2) on a 64-pixel texture gives x 0 to 128 and y
            // -64 to 64, which is two tiles each way.
            const double sx0 = src.x, sx1 = src.xMax();
            const double syTop = tex->height - src.yMax(), syBottom = tex->height - src.y;
            Affine srcToLocal;
            srcToLocal.a = r.width / (sx1 - sx0);
            srcToLocal.d = -r.height / (syBottom - syTop);
            srcToLocal.e = r.x - srcToLocal.a * sx0;
            srcToLocal.f = r.yMax() - srcToLocal.d * syTop;
            // The divisions above may have produced infinities for an empty source; this test
            // keeps them from reaching the compositor.
            if (src.width != 0 && src.height != 0)
                comp_.Textured(tex->image, sx0, syTop, sx1, syBottom, local * srcToLocal, color, sampling, repeat);
        }
        return;
    }

    const auto* image = dynamic_cast<const Image*>(&graphic);
    if (!image) {
        // Any other graphic draws as its rectangle of colour.
        SolidRect(comp_, r, local, color);
        return;
    }
    const Sprite* sprite = image->sprite.get();
    TextureImage* tex = sprite ? comp_.Texture(sprite->texture()) : nullptr;
    // A sprite whose texture has no pixels draws nothing, whereas an image with no sprite goes on
    // as a plain coloured shape.
    if (sprite && !tex) return;
    const Sampling sampling =
        sprite && sprite->texture()->filterMode == FilterMode::Point ? Sampling::Nearest : Sampling::Bilinear;
    const Rect src = sprite ? sprite->rect() : Rect{0, 0, 1, 1};
    // Hides the textured or plain choice from the cases below. Without a texture the source part
    // is ignored, so they can compute it regardless.
    auto piece = [&](Rect s, Rect d, bool repeat = false) {
        if (tex) Piece(comp_, *tex, s, d, local, color, sampling, repeat);
        else SolidRect(comp_, d, local, color);
    };

    Rect dst = r;
    const Vector4 border = sprite ? sprite->border() : Vector4{};
    // Border components are left, bottom, right and top, in that order, in texture pixels.
    const bool hasBorder = border.x > 0 || border.y > 0 || border.z > 0 || border.w > 0;
    switch (image->type) {
        case Image::Type::Sliced:
        case Image::Type::Tiled: {
            // A tiled image without borders needs no such shortcut: its outer cells come out with
            // zero size and are skipped, and the centre cell fills the rectangle.
            if (image->type == Image::Type::Sliced && !hasBorder) {
                piece(src, dst);
                break;
            }
            // Texture pixels per local unit, so a 20-pixel border at 2 is 10 units wide. The lower
            // bound keeps the divisions finite.
            const float ppu = std::max(image->pixelsPerUnit() * image->pixelsPerUnitMultiplier, 1e-4f);
            // Borders in local units, shrunk together when the rectangle is too small for them.
            float l = border.x / ppu, b = border.y / ppu, rr = border.z / ppu, t = border.w / ppu;
            // Both borders shrink by one factor and so keep their proportion. Borders of 30 and 10
            // in a width of 20 become 15 and 5, leaving the centre empty.
            if (l + rr > std::fabs(dst.width) && l + rr > 0) {
                const float k = std::fabs(dst.width) / (l + rr);
                l *= k;
                rr *= k;
            }
            if (b + t > std::fabs(dst.height) && b + t > 0) {
                const float k = std::fabs(dst.height) / (b + t);
                b *= k;
                t *= k;
            }
            // Four cuts on each axis make nine cells, with matching indices in source and
            // destination. Corners keep their size, edges stretch along one axis and the centre
            // along both; only the destination cuts use the shrunken borders.
            const float sxs[4] = {src.x, src.x + border.x, src.xMax() - border.z, src.xMax()};
            const float sys[4] = {src.y, src.y + border.y, src.yMax() - border.w, src.yMax()};
            const float dxs[4] = {dst.x, dst.x + l, dst.xMax() - rr, dst.xMax()};
            const float dys[4] = {dst.y, dst.y + b, dst.yMax() - t, dst.yMax()};
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i) {
                    const Rect s{sxs[i], sys[j], sxs[i + 1] - sxs[i], sys[j + 1] - sys[j]};
                    const Rect d{dxs[i], dys[j], dxs[i + 1] - dxs[i], dys[j + 1] - dys[j]};
                    if (image->type == Image::Type::Tiled && (i == 1 || j == 1) && tex) {
                        // Tiled: the middle pieces repeat at the sprite's own size.
                        const float tw = i == 1 ? s.width / ppu : d.width, th = j == 1 ? s.height / ppu : d.height;
                        if (tw <= 0 || th <= 0) continue;
                        const Rect first{d.x, d.yMax() - th, tw, th};
                        // Repeat the piece over the whole middle rectangle from its top-left.
                        const int x0 = static_cast<int>(std::floor(s.x)), x1 = static_cast<int>(std::ceil(s.xMax()));
                        // The view is widened to whole pixels, because the repeat wraps at the
                        // view's edges.
                        const int yTop = tex->height - static_cast<int>(std::ceil(s.yMax()));
                        const int yBottom = tex->height - static_cast<int>(std::floor(s.y));
                        pixman_image_t* view = SubImage(*tex, x0, yTop, x1 - x0, yBottom - yTop);
                        if (!view) continue;
                        const double vw = x1 - x0, vh = yBottom - yTop;
                        Affine viewToLocal;
                        viewToLocal.a = tw / vw;
                        viewToLocal.d = -th / vh;
                        viewToLocal.e = first.x;
                        viewToLocal.f = first.yMax();
                        // The part of the repeated plane covering `d`, in view pixels.
                        const double px0 = 0, px1 = d.width / viewToLocal.a;
                        const double py0 = 0, py1 = d.height / -viewToLocal.d;
                        comp_.Textured(view, px0, py0, px1, py1, local * viewToLocal, color, sampling, true);
                        pixman_image_unref(view);
                    } else {
                        piece(s, d);
                    }
                }
            break;
        }
        case Image::Type::Filled: {
            const float amount = std::clamp(image->fillAmount(), 0.f, 1.f);
            if (amount <= 0) break;
            const int origin = image->fillOrigin;
            if (image->fillMethod == Image::FillMethod::Horizontal || image->fillMethod == Image::FillMethod::Vertical) {
                // Source and destination are cropped by the same share, so the picture is
                // uncovered rather than squeezed. Origin 1 keeps the right or top end: a quarter
                // of a 100-pixel sprite then starts at pixel 75.
                Rect s = src, d = dst;
                if (image->fillMethod == Image::FillMethod::Horizontal) {
                    s.width *= amount;
                    d.width *= amount;
                    if (origin == 1) {
                        s.x = src.xMax() - s.width;
                        d.x = dst.xMax() - d.width;
                    }
                } else {
                    s.height *= amount;
                    d.height *= amount;
                    if (origin == 1) {
                        s.y = src.yMax() - s.height;
                        d.y = dst.yMax() - d.height;
                    }
                }
                piece(s, d);
                break;
            }
            // A complete radial fill is just the rectangle, so no fan is needed, and RadialFan
            // gets sweeps below a full turn.
            if (amount >= 1) {
                piece(src, dst);
                break;
            }
            // Radial: the sprite drawn through a fan of triangles around the pivot.
            Vector2 pivot;
            float start = 0, total = 360;
            // Wraps any origin into 0 to 3, negative ones too: -1 becomes 3.
            const int o = ((origin % 4) + 4) % 4;
            const float cx = dst.center().x, cy = dst.center().y;
            if (image->fillMethod == Image::FillMethod::Radial90) {
                total = 90;
                const Vector2 corners[4] = {{dst.xMin(), dst.yMin()}, {dst.xMin(), dst.yMax()}, {dst.xMax(), dst.yMax()},
                                            {dst.xMax(), dst.yMin()}};
                // The angle of the edge where a clockwise sweep begins, paired by index with the
                // corners. From the bottom-left corner it runs from 90 (up) to 0 (right), staying
                // inside the rectangle.
                const float starts[4] = {90, 0, -90, 180};
                pivot = corners[o];
                start = starts[o];
            } else if (image->fillMethod == Image::FillMethod::Radial180) {
                total = 180;
                const Vector2 mids[4] = {{cx, dst.yMin()}, {dst.xMin(), cy}, {cx, dst.yMax()}, {dst.xMax(), cy}};
                // Same pairing for the side midpoints: from the bottom middle, the sweep goes from
                // 180 over the top to 0.
                const float starts[4] = {180, 90, 0, -90};
                pivot = mids[o];
                start = starts[o];
            } else {
                const float starts[4] = {-90, 0, 90, 180};
                pivot = {cx, cy};
                start = starts[o];
            }
            // Clockwise sweeps run towards lower angles; counter-clockwise ones start at the
            // other end of the same range.
            float sweep = -total * amount;
            // Half of a 90-degree fill at the bottom-left corner runs from 90 to 45 clockwise, but
            // from 0 to 45 the other way.
            if (!image->fillClockwise) {
                start = start - total;
                sweep = total * amount;
            }
            std::vector<Vector2> fan = RadialFan(dst, pivot, start, sweep);
            // The fan is built in local space, where its angles are true, and moved to the frame
            // afterwards because Triangles takes frame coordinates.
            for (Vector2& p : fan) p = local.Apply(p);
            if (!tex) {
                comp_.Triangles(nullptr, {}, fan, color, Sampling::Bilinear);
                break;
            }
            const int x0 = static_cast<int>(std::floor(src.x)), x1 = static_cast<int>(std::ceil(src.xMax()));
            const int yTop = tex->height - static_cast<int>(std::ceil(src.yMax()));
            const int yBottom = tex->height - static_cast<int>(std::floor(src.y));
            pixman_image_t* view = SubImage(*tex, x0, yTop, x1 - x0, yBottom - yTop);
            if (!view) break;
            const double vx0 = src.x - x0, vyTop = (tex->height - src.yMax()) - yTop;
            // Maps the full sprite onto the full rectangle, whatever the fill amount. The fan
            // alone decides which part shows, so the picture stays still as the fill changes.
            Affine viewToLocal;
            viewToLocal.a = dst.width / src.width;
            viewToLocal.d = -dst.height / src.height;
            viewToLocal.e = dst.x - viewToLocal.a * vx0;
            viewToLocal.f = dst.yMax() - viewToLocal.d * vyTop;
            // With PAD, samples past the view's border take the nearest edge pixel, whereas
            // pixman's default reads transparent there.
            pixman_image_set_repeat(view, PIXMAN_REPEAT_PAD);
            comp_.Triangles(view, local * viewToLocal, fan, color, sampling);
            pixman_image_unref(view);
            break;
        }
        case Image::Type::Simple:
        default: {
            // Shrinks the longer side of the rectangle and hands the spare room out by the pivot.
            // A square sprite in a 200 by 100 rectangle becomes 100 wide, and pivot x 0.5 moves it
            // 50 to the right.
            if (image->preserveAspect && sprite && src.width > 0 && src.height > 0 && dst.width != 0 && dst.height != 0) {
                const float spriteAspect = src.width / src.height, rectAspect = dst.width / dst.height;
                if (spriteAspect > rectAspect) {
                    const float h = dst.width / spriteAspect;
                    dst.y += (dst.height - h) * rt->pivot().y;
                    dst.height = h;
                } else {
                    const float w = dst.height * spriteAspect;
                    dst.x += (dst.width - w) * rt->pivot().x;
                    dst.width = w;
                }
            }
            piece(src, dst);
            break;
        }
    }
}

void GraphicPainter::Draw(Renderer& renderer, const Projection& proj, IntBox viewport, RenderStats& stats) {
    // Scene renderers are cut by the viewport alone; the rect masks that ClipOf gathers do not
    // apply to them.
    comp_.SetClip(viewport);
    Transform* t = renderer.transform();
    if (!t) return;
    const Matrix4x4 m = t->localToWorldMatrix();
    const std::shared_ptr<Material> material = renderer.material();
    const Color materialColor = material ? material->color() : Color::white();

    if (auto* line = dynamic_cast<LineRenderer*>(&renderer)) {
        const std::vector<Vector3> pts = line->WorldPositions();
        if (pts.size() < 2) return;
        ++stats.renderers;
        // A loop adds one segment from the last point back to the first, which the modulo below
        // picks up.
        const size_t segments = line->loop ? pts.size() : pts.size() - 1;
        for (size_t i = 0; i < segments; ++i) {
            const Vector3 a = pts[i], b = pts[(i + 1) % pts.size()];
            // Position along the line counts segments, not length: with four segments, the second
            // always spans 0.25 to 0.5 of the width and colour curves.
            const float ta = static_cast<float>(i) / segments, tb = static_cast<float>(i + 1) / segments;
            const Vector2 pa = proj(a), pb = proj(b);
            // Widths are in world units; measure one across at each end.
            const float scaleA = (proj(a + Vector3{1, 0, 0}) - pa).magnitude();
            // Measured separately for each end, so that a perspective camera tapers the line with
            // distance. At 100 pixels per unit, a width of 0.1 gives a half width of 5 pixels.
            const float scaleB = (proj(b + Vector3{1, 0, 0}) - pb).magnitude();
            const float wa = line->WidthAt(ta) * line->widthMultiplier * scaleA / 2;
            const float wb = line->WidthAt(tb) * line->widthMultiplier * scaleB / 2;
            Vector2 dir = pb - pa;
            const float len = dir.magnitude();
            // Points that project onto the same spot have no direction, and the normal below would
            // divide by zero.
            if (len < 1e-4f) continue;
            const Vector2 n{-dir.y / len, dir.x / len};
            const Vector2 a0 = pa + n * wa, a1 = pa - n * wa, b0 = pb + n * wb, b1 = pb - n * wb;
            // A segment has one flat colour, the midpoint between its two end colours.
            const Color c = Times(Color::Lerp(line->ColorAt(ta), line->ColorAt(tb), 0.5f), materialColor);
            comp_.Triangles(nullptr, {}, {a0, b0, b1, a0, b1, a1}, c, Sampling::Bilinear);
        }
        return;
    }

    if (auto* particles = dynamic_cast<ParticleSystemRenderer*>(&renderer)) {
        auto* system = renderer.GetComponent<ParticleSystem>();
        if (!system || system->particleCount() == 0) return;
        ++stats.renderers;
        std::vector<ParticleSystem::Particle> live;
        system->GetParticles(live);
        const bool worldSpace = system->settings().simulationSpace == ParticleSimulationSpace::World;
        TextureImage* tex = material ? comp_.Texture(material->mainTexture()) : nullptr;
        for (const auto& p : live) {
            // Particles simulated in local space still need the object's transform; world-space
            // ones already have their final position.
            const Vector3 world = worldSpace ? p.position : m.MultiplyPoint(p.position);
            const Vector2 c = proj(world);
            const float scale = (proj(world + Vector3{1, 0, 0}) - c).magnitude();
            const float half = p.size * scale / 2;
            // Skips squares less than half a pixel wide.
            if (half < 0.25f) continue;
            // Negated because frame y points down: a positive rotation then turns
            // counter-clockwise on screen. At 90 degrees, `u` points up the frame.
            const float rad = -p.rotation * kPi / 180.f;
            const Vector2 u{std::cos(rad) * half, std::sin(rad) * half}, v{-u.y, u.x};
            const Color color = Times(p.color, materialColor);
            if (tex) {
                // The texture's square mapped onto the particle's turned square.
                Affine toFrame = Affine::FromRect(0, 0, tex->width, tex->height, c - u - v, u * 2, v * 2);
                comp_.Textured(tex->image, 0, 0, tex->width, tex->height, toFrame, color, Sampling::Bilinear);
            } else {
                comp_.Triangles(nullptr, {}, {c - u - v, c + u - v, c + u + v, c - u - v, c + u + v, c - u + v}, color,
                                Sampling::Bilinear);
            }
        }
        (void)particles;
        return;
    }

    // Meshes: a skeleton's region attachments, or any mesh beside a mesh renderer.
    Mesh* mesh = nullptr;
    if (auto* mr = dynamic_cast<MeshRenderer*>(&renderer)) mesh = mr->mesh();
    if (!mesh || mesh->triangles.empty()) return;
    ++stats.renderers;
    // Vertices are projected once up front, as several triangles may share one.
    std::vector<Vector2> frame(mesh->vertices.size());
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = proj(m.MultiplyPoint(mesh->vertices[i]));
    std::vector<SubMesh> subs = mesh->subMeshes;
    // A mesh without submeshes is treated as a single one spanning the whole index list, with the
    // material's texture.
    if (subs.empty()) subs.push_back({0, static_cast<int>(mesh->triangles.size()), material ? material->mainTexture() : nullptr});
    for (const SubMesh& sub : subs) {
        TextureImage* tex = comp_.Texture(sub.texture);
        const int end = std::min<int>(sub.indexStart + sub.indexCount, static_cast<int>(mesh->triangles.size()));
        // Stops before an incomplete triple, so seven indices give two triangles. The range is
        // also cut to the index list at both ends.
        for (int i = std::max(sub.indexStart, 0); i + 2 < end; i += 3) {
            const int ia = mesh->triangles[i], ib = mesh->triangles[i + 1], ic = mesh->triangles[i + 2];
            const int n = static_cast<int>(frame.size());
            if (ia < 0 || ib < 0 || ic < 0 || ia >= n || ib >= n || ic >= n) continue;
            const Vector2 d[3] = {frame[ia], frame[ib], frame[ic]};
            Color c = materialColor;
            // The first vertex colours the whole triangle, and vertex colours count only when
            // there is one for every vertex.
            if (mesh->colors.size() == frame.size()) c = Times(c, mesh->colors[ia]);
            if (!tex || mesh->uv.size() != frame.size()) {
                comp_.Triangles(nullptr, {}, {d[0], d[1], d[2]}, c, Sampling::Bilinear);
                continue;
            }
            // Texture coordinates have v pointing up while pixel rows run down, hence 1 - v.
            const Vector2 s[3] = {{mesh->uv[ia].x * tex->width, (1 - mesh->uv[ia].y) * tex->height},
                                  {mesh->uv[ib].x * tex->width, (1 - mesh->uv[ib].y) * tex->height},
                                  {mesh->uv[ic].x * tex->width, (1 - mesh->uv[ic].y) * tex->height}};
            Affine toFrame;
            // Each triangle needs its own map, since its three corners alone fix how the texture
            // lies on it.
            if (!AffineFrom3(s, d, toFrame)) continue;
            // This changes the cached image itself, not a view, so the mode stays on it for later
            // users until it is set again.
            pixman_image_set_repeat(tex->image, PIXMAN_REPEAT_PAD);
            comp_.Triangles(tex->image, toFrame, {d[0], d[1], d[2]}, c, Sampling::Bilinear);
        }
    }
}

}  // namespace Engine::render
