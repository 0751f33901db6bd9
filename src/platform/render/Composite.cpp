/*
 * Paints textures, plain colours, triangles and coverage masks into a caller's frame through
 * pixman. Begin wraps the frame's memory without copying it, so the frame must stay in place until
 * End; between the two, draws blend into it within the current clip. Texture supplies cached,
 * premultiplied, top-down copies of textures, and Sweep drops the ones that go unused. Transforms
 * run from source to frame, while pixman wants frame to source, so the textured paths invert them
 * first. Source images are shared between draws, so each draw takes its transform off again.
 */
#include "platform/render/Composite.h"

#include <algorithm>
#include <cmath>

namespace Engine::render {

namespace {

// Sides and determinants smaller than this count as zero, which guards the divisions below.
constexpr double kEps = 1e-9;

// 16.16 fixed point: 1.5 becomes 98304. The clamp keeps the result inside 32 bits, whose whole
// part ends just below 32768.
pixman_fixed_t Fixed(double v) {
    v = std::clamp(v, -32000.0, 32000.0);
    return static_cast<pixman_fixed_t>(std::lround(v * 65536.0));
}

uint16_t Channel(float v) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0.f, 1.f) * 65535.f)); }

// Takes the inverse mapping, which tells where in the source each frame pixel is read. With
// exactPixels the mapping is not used at all, so the caller must add the offset to the source
// position itself.
bool SetTransform(pixman_image_t* image, const Affine& frameToSource, Sampling sampling, bool exactPixels) {
    if (exactPixels) {
        pixman_image_set_transform(image, nullptr);
        pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
        return true;
    }
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    // Affine stores its matrix by columns, x' = a*x + c*y + e and y' = b*x + d*y + f, so c belongs
    // in the first row and b in the second.
    t.matrix[0][0] = Fixed(frameToSource.a);
    t.matrix[0][1] = Fixed(frameToSource.c);
    t.matrix[0][2] = Fixed(frameToSource.e);
    t.matrix[1][0] = Fixed(frameToSource.b);
    t.matrix[1][1] = Fixed(frameToSource.d);
    t.matrix[1][2] = Fixed(frameToSource.f);
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, sampling == Sampling::Nearest ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR,
                            nullptr, 0);
    return true;
}

}  // namespace

// Pixman works on premultiplied colours, so the channels are scaled by alpha first: (1, 0.5, 0) at
// alpha 0.5 becomes 0.5, 0.25, 0 with alpha 0.5.
pixman_color_t PixmanColor(Color c) {
    const float a = std::clamp(c.a, 0.f, 1.f);
    return {Channel(c.r * a), Channel(c.g * a), Channel(c.b * a), Channel(a)};
}

// Leaves out unchanged when there is no inverse. out must be a different object from this one,
// because the original fields are still read after out has been written.
bool Affine::Invert(Affine& out) const {
    const double dt = det();
    if (std::fabs(dt) < kEps) return false;
    out.a = d / dt;
    out.b = -b / dt;
    out.c = -c / dt;
    out.d = a / dt;
    // Uses the inverted a to d from the lines above, so it has to follow them. A scale of 2 with
    // offset 10 gives a scale of 0.5 with offset -5.
    out.e = -(out.a * e + out.c * f);
    out.f = -(out.b * e + out.d * f);
    return true;
}

// Looks only at the cross terms: mirrored images still count as aligned, while a quarter turn does
// not and is drawn as triangles.
bool Affine::axisAligned() const { return std::fabs(b) < 1e-6 && std::fabs(c) < 1e-6; }

Affine Affine::FromRect(double x0, double y0, double x1, double y1, Vector2 o, Vector2 u, Vector2 v) {
    const double w = x1 - x0, h = y1 - y0;
    // A rectangle without area gives a mapping with determinant zero, which Invert refuses, so
    // textured draws with it stop early.
    if (std::fabs(w) < kEps || std::fabs(h) < kEps) return {0, 0, 0, 0, o.x, o.y};
    Affine m;
    // u and v are the full edges of the target, so they are divided by the rectangle's sides. For
    // x from 10 to 20, o.x 100 and u (50, 0) with v upright, a is 5 and e is 50: 10 lands on 100
    // and 20 on 150.
    m.a = u.x / w;
    m.b = u.y / w;
    m.c = v.x / h;
    m.d = v.y / h;
    m.e = o.x - m.a * x0 - m.c * y0;
    m.f = o.y - m.b * x0 - m.d * y0;
    return m;
}

// Runs before the members go, so the pixman image is released while the pixels it points into
// still exist.
TextureImage::~TextureImage() {
    if (image) pixman_image_unref(image);
}

// Returns a view onto the image's own pixels, not a copy: the TextureImage must outlive it, and
// the caller unrefs it. Rows count from the top here. An area with nothing inside the image gives
// null.
pixman_image_t* SubImage(const TextureImage& image, int x, int y, int w, int h) {
    x = std::clamp(x, 0, image.width);
    y = std::clamp(y, 0, image.height);
    w = std::clamp(w, 0, image.width - x);
    h = std::clamp(h, 0, image.height - y);
    if (w == 0 || h == 0) return nullptr;
    auto* base = const_cast<uint32_t*>(image.pixels.data()) + static_cast<size_t>(y) * image.width + x;
    // The row length stays that of the full image, so each row of the view steps over the pixels
    // beside it.
    return pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, base, image.width * 4);
}

Compositor::Compositor() = default;

Compositor::~Compositor() {
    if (dst_) pixman_image_unref(dst_);
}

void Compositor::Begin(Frame& frame) {
    // Lets go of a frame that was never ended, so its image does not leak.
    End();
    width_ = frame.width;
    height_ = frame.height;
    dst_ = pixman_image_create_bits(PIXMAN_a8b8g8r8, frame.width, frame.height,
                                    reinterpret_cast<uint32_t*>(frame.pixels.data()), frame.stride);
    clip_ = frameBox();
}

void Compositor::End() {
    if (dst_) pixman_image_unref(dst_);
    // Draws test this pointer, so after End they do nothing, and a second End is harmless.
    dst_ = nullptr;
}

// The clip is kept twice: clip_ for the box arithmetic here, and a region on the target for
// pixman. Triangles depend on the region, since they are not cut to clip_ themselves.
void Compositor::SetClip(IntBox clip) {
    clip_ = clip.Intersect(frameBox());
    if (!dst_) return;
    if (clip_.x0 == 0 && clip_.y0 == 0 && clip_.x1 == width_ && clip_.y1 == height_) {
        // A null region removes the clip, so one left from an earlier call does not linger.
        pixman_image_set_clip_region32(dst_, nullptr);
        return;
    }
    pixman_region32_t region;
    if (clip_.empty()) pixman_region32_init(&region);
    else pixman_region32_init_rect(&region, clip_.x0, clip_.y0, clip_.x1 - clip_.x0, clip_.y1 - clip_.y0);
    pixman_image_set_clip_region32(dst_, &region);
    // Pixman keeps its own copy of the region, so the local one can be released at once.
    pixman_region32_fini(&region);
}

void Compositor::Fill(IntBox box, Color c) {
    box = box.Intersect(clip_);
    if (box.empty() || !dst_) return;
    pixman_color_t color = PixmanColor(c);
    pixman_box32_t b{box.x0, box.y0, box.x1, box.y1};
    // Replaces the pixels, alpha included, instead of blending, so a transparent colour clears the
    // box. Solid blends and skips such colours.
    pixman_image_fill_boxes(PIXMAN_OP_SRC, dst_, &color, 1, &b);
}

// The returned pointer belongs to the cache and holds only until the texture is rebuilt or swept.
// Null means there is nothing to draw.
TextureImage* Compositor::Texture(const std::shared_ptr<Texture2D>& texture) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return nullptr;
    auto& slot = textures_[texture.get()];
    const auto& raw = texture->GetRawTextureData();
    // The key is a bare address, which a new texture can receive after the old one is freed, so
    // the weak pointer confirms it is the same object. The other tests notice an Apply, a new
    // buffer or a new size.
    if (slot && !slot->texture.expired() && slot->texture.lock() == texture && slot->applyCount == texture->applyCount() &&
        slot->data == raw.data() && slot->size == raw.size() && slot->width == texture->width() &&
        slot->height == texture->height()) {
        slot->idle = 0;
        // A failed conversion stays cached without an image, so it is not repeated until the
        // texture changes.
        return slot->image ? slot.get() : nullptr;
    }
    slot = std::make_unique<TextureImage>();
    TextureImage& t = *slot;
    t.texture = texture;
    t.applyCount = texture->applyCount();
    t.data = raw.data();
    t.size = raw.size();
    t.width = texture->width();
    t.height = texture->height();
    const size_t w = static_cast<size_t>(t.width), h = static_cast<size_t>(t.height);
    t.pixels.resize(w * h);
    auto put = [&](size_t x, size_t yUp, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
        // Premultiplied with rounding; rows flipped from bottom-up to top-down.
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
        // Row 0 is the bottom one in the texture and goes last here: with 4 rows, row 0 lands in
        // row 3. Red sits in the low byte, as PIXMAN_a8b8g8r8 expects.
        t.pixels[(h - 1 - yUp) * w + x] = a << 24 | b << 16 | g << 8 | r;
    };
    // The two common byte formats are read directly; the rest take the slower way through float
    // colours. The size test keeps the loop inside the buffer when the pixels were given up.
    if (texture->format() == TextureFormat::RGBA32 && raw.size() >= w * h * 4) {
        const uint8_t* p = raw.data();
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x, p += 4) put(x, y, p[0], p[1], p[2], p[3]);
    } else if (texture->format() == TextureFormat::RGB24 && raw.size() >= w * h * 3) {
        const uint8_t* p = raw.data();
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x, p += 3) put(x, y, p[0], p[1], p[2], 255);
    } else {
        const std::vector<Color> colors = texture->GetPixels();
        // GetPixels returns nothing for a texture that is no longer readable.
        if (colors.size() < w * h) return nullptr;
        auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
        for (size_t y = 0; y < h; ++y)
            for (size_t x = 0; x < w; ++x) {
                const Color& c = colors[y * w + x];
                put(x, y, byte(c.r), byte(c.g), byte(c.b), byte(c.a));
            }
    }
    // The image points into t.pixels, so that vector must not be resized while the image lives.
    t.image = pixman_image_create_bits(PIXMAN_a8b8g8r8, t.width, t.height, t.pixels.data(), t.width * 4);
    return t.image ? &t : nullptr;
}

void Compositor::Sweep() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // Each sweep adds one to idle and a cache hit sets it back to 0, so an entry goes at the
        // 121st sweep after its last hit, or at once when its texture is gone.
        if (!it->second || it->second->texture.expired() || ++it->second->idle > 120) it = textures_.erase(it);
        else ++it;
    }
}

// Returns a new image that the caller unrefs. The source is read one to one, so it must carry no
// transform when it comes in. The tint's alpha is applied here as well.
pixman_image_t* Compositor::Tinted(pixman_image_t* source, Color tint) {
    // The source times the tint, channel by channel: a component-alpha mask multiplies each
    // channel of the premultiplied source, which is exactly the tinted premultiplied colour.
    const int w = pixman_image_get_width(source), h = pixman_image_get_height(source);
    pixman_image_t* out = pixman_image_create_bits(PIXMAN_a8b8g8r8, w, h, nullptr, 0);
    if (!out) return nullptr;
    pixman_color_t c = PixmanColor(tint);
    pixman_image_t* mask = pixman_image_create_solid_fill(&c);
    pixman_image_set_component_alpha(mask, 1);
    pixman_image_composite32(PIXMAN_OP_SRC, source, mask, out, 0, 0, 0, 0, 0, 0, w, h);
    pixman_image_unref(mask);
    return out;
}

void Compositor::Textured(pixman_image_t* source, double sx0, double sy0, double sx1, double sy1, const Affine& toFrame,
                          Color tint, Sampling sampling, bool repeat) {
    if (!dst_ || !source || tint.a <= 0 || clip_.empty()) return;
    if (std::fabs(sx1 - sx0) < kEps || std::fabs(sy1 - sy0) < kEps) return;
    Affine inverse;
    if (!toFrame.Invert(inverse)) return;
    // Alpha is left out on purpose: a white tint with some transparency can use the source as it
    // is with a plain alpha mask, which saves a tinted copy.
    const bool whiteTint = tint.r >= 1 && tint.g >= 1 && tint.b >= 1;

    if (toFrame.axisAligned()) {
        const Vector2 p0 = toFrame.Apply({static_cast<float>(sx0), static_cast<float>(sy0)});
        const Vector2 p1 = toFrame.Apply({static_cast<float>(sx1), static_cast<float>(sy1)});
        // Corners are rounded to whole pixels, so neighbours sharing an edge meet without gap or
        // overlap: 10.4 to 20.6 fills 10 to 21. Min and max handle mirrored mappings.
        IntBox box{static_cast<int>(std::lround(std::min(p0.x, p1.x))), static_cast<int>(std::lround(std::min(p0.y, p1.y))),
                   static_cast<int>(std::lround(std::max(p0.x, p1.x))), static_cast<int>(std::lround(std::max(p0.y, p1.y)))};
        box = box.Intersect(clip_);
        if (box.empty()) return;
        // One source pixel to one frame pixel at a whole-pixel offset needs no filtering.
        const bool exact = std::fabs(inverse.a - 1) < 1e-6 && std::fabs(inverse.d - 1) < 1e-6 &&
                           std::fabs(inverse.e - std::round(inverse.e)) < 1e-4 &&
                           std::fabs(inverse.f - std::round(inverse.f)) < 1e-4;
        // Taking a reference lets both cases end in the same unref.
        pixman_image_t* src = whiteTint ? pixman_image_ref(source) : Tinted(source, tint);
        if (!src) return;
        pixman_image_set_repeat(src, repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
        SetTransform(src, inverse, sampling, exact);
        pixman_image_t* mask = nullptr;
        if (whiteTint && tint.a < 1) {
            pixman_color_t a{0, 0, 0, Channel(tint.a)};
            mask = pixman_image_create_solid_fill(&a);
        }
        // An exact draw has no transform, so the offset moves the source position instead: with
        // inverse.e -30, frame column 40 reads source column 10. Otherwise the transform does this
        // and frame coordinates are passed as they are.
        const int ox = exact ? static_cast<int>(std::lround(inverse.e)) : 0;
        const int oy = exact ? static_cast<int>(std::lround(inverse.f)) : 0;
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst_, box.x0 + ox, box.y0 + oy, 0, 0, box.x0, box.y0,
                                 box.x1 - box.x0, box.y1 - box.y0);
        if (mask) pixman_image_unref(mask);
        // Without a tint this is the shared source itself, and a transform left on it would
        // disturb the next Tinted.
        pixman_image_set_transform(src, nullptr);
        pixman_image_unref(src);
        return;
    }
    // Turned or sheared: two triangles through the source.
    std::vector<Vector2> pts;
    const Vector2 a = toFrame.Apply({static_cast<float>(sx0), static_cast<float>(sy0)});
    const Vector2 b = toFrame.Apply({static_cast<float>(sx1), static_cast<float>(sy0)});
    const Vector2 c = toFrame.Apply({static_cast<float>(sx1), static_cast<float>(sy1)});
    const Vector2 d = toFrame.Apply({static_cast<float>(sx0), static_cast<float>(sy1)});
    // Both triangles share the diagonal from a to c and together cover the quad.
    pts = {a, b, c, a, c, d};
    // Set here because Triangles uses an untinted source directly and leaves its repeat mode
    // alone.
    pixman_image_set_repeat(source, repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
    Triangles(source, toFrame, pts, tint, sampling, repeat);
}

void Compositor::Solid(const Affine& toFrame, Color c) {
    if (!dst_ || c.a <= 0 || clip_.empty()) return;
    if (toFrame.axisAligned()) {
        // The shape is the unit square from 0 to 1, so toFrame alone gives its place and size.
        const Vector2 p0 = toFrame.Apply({0, 0}), p1 = toFrame.Apply({1, 1});
        IntBox box{static_cast<int>(std::lround(std::min(p0.x, p1.x))), static_cast<int>(std::lround(std::min(p0.y, p1.y))),
                   static_cast<int>(std::lround(std::max(p0.x, p1.x))), static_cast<int>(std::lround(std::max(p0.y, p1.y)))};
        box = box.Intersect(clip_);
        if (box.empty()) return;
        pixman_color_t color = PixmanColor(c);
        pixman_image_t* src = pixman_image_create_solid_fill(&color);
        // An opaque colour can simply replace what is there; only a transparent one needs
        // blending.
        pixman_image_composite32(c.a >= 1 ? PIXMAN_OP_SRC : PIXMAN_OP_OVER, src, nullptr, dst_, 0, 0, 0, 0, box.x0, box.y0,
                                 box.x1 - box.x0, box.y1 - box.y0);
        pixman_image_unref(src);
        return;
    }
    const Vector2 a = toFrame.Apply({0, 0}), b = toFrame.Apply({1, 0}), cc = toFrame.Apply({1, 1}),
                  d = toFrame.Apply({0, 1});
    Triangles(nullptr, {}, {a, b, cc, a, cc, d}, c, Sampling::Bilinear);
}

// Points are in frame coordinates, three to a triangle; one or two left over at the end are
// ignored. Without a source the triangles get the plain tint and sourceToFrame is not used.
void Compositor::Triangles(pixman_image_t* source, const Affine& sourceToFrame, const std::vector<Vector2>& points,
                           Color tint, Sampling sampling, bool repeat) {
    if (!dst_ || tint.a <= 0 || clip_.empty() || points.size() < 3) return;
    std::vector<pixman_triangle_t> tris;
    tris.reserve(points.size() / 3);
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    for (size_t i = 0; i + 2 < points.size(); i += 3) {
        pixman_triangle_t t;
        t.p1 = {Fixed(points[i].x), Fixed(points[i].y)};
        t.p2 = {Fixed(points[i + 1].x), Fixed(points[i + 1].y)};
        t.p3 = {Fixed(points[i + 2].x), Fixed(points[i + 2].y)};
        tris.push_back(t);
        for (int k = 0; k < 3; ++k) {
            minX = std::min(minX, points[i + k].x);
            maxX = std::max(maxX, points[i + k].x);
            minY = std::min(minY, points[i + k].y);
            maxY = std::max(maxY, points[i + k].y);
        }
    }
    // Rounded outwards and used only to skip work that lies wholly outside the clip.
    const IntBox bounds = IntBox{static_cast<int>(std::floor(minX)), static_cast<int>(std::floor(minY)),
                                 static_cast<int>(std::ceil(maxX)), static_cast<int>(std::ceil(maxY))}
                              .Intersect(clip_);
    if (bounds.empty()) return;
    pixman_image_t* src = nullptr;
    if (!source) {
        pixman_color_t color = PixmanColor(tint);
        src = pixman_image_create_solid_fill(&color);
    } else {
        Affine inverse;
        if (!sourceToFrame.Invert(inverse)) return;
        const bool plain = tint.r >= 1 && tint.g >= 1 && tint.b >= 1 && tint.a >= 1;
        if (plain) {
            src = pixman_image_ref(source);
        } else {
            // Only the part of the source the triangles read is tinted (a skeleton's triangles
            // each read a little of a large atlas). A tiled source is tinted whole.
            pixman_image_t* part = nullptr;
            uint32_t* data = pixman_image_get_data(source);
            const int sw = pixman_image_get_width(source), sh = pixman_image_get_height(source);
            const int stride = pixman_image_get_stride(source);
            if (!repeat && data && pixman_image_get_format(source) == PIXMAN_a8b8g8r8) {
                float u0 = 1e30f, v0 = 1e30f, u1 = -1e30f, v1 = -1e30f;
                for (const Vector2& p : points) {
                    const Vector2 q = inverse.Apply(p);
                    u0 = std::min(u0, q.x);
                    v0 = std::min(v0, q.y);
                    u1 = std::max(u1, q.x);
                    v1 = std::max(v1, q.y);
                }
                // One pixel of margin on each side, since bilinear filtering also reads
                // neighbours: 10.3 to 20.7 becomes columns 9 up to, but not including, 22.
                const int x0 = std::clamp(static_cast<int>(std::floor(u0)) - 1, 0, sw);
                const int y0 = std::clamp(static_cast<int>(std::floor(v0)) - 1, 0, sh);
                const int x1 = std::clamp(static_cast<int>(std::ceil(u1)) + 1, 0, sw);
                const int y1 = std::clamp(static_cast<int>(std::ceil(v1)) + 1, 0, sh);
                if (x1 > x0 && y1 > y0) {
                    part = pixman_image_create_bits(PIXMAN_a8b8g8r8, x1 - x0, y1 - y0,
                                                    data + static_cast<ptrdiff_t>(y0) * (stride / 4) + x0, stride);
                    // The cut-out starts at x0, y0, so source positions shift by that much: with
                    // x0 9, column 9 of the source is column 0 of the part. This must happen
                    // before the transform is set.
                    inverse.e -= x0;
                    inverse.f -= y0;
                }
            }
            src = Tinted(part ? part : source, tint);
            // Tinted has made its own copy by now, so the view is no longer needed.
            if (part) pixman_image_unref(part);
            if (!src) return;
            pixman_image_set_repeat(src, repeat ? PIXMAN_REPEAT_NORMAL : PIXMAN_REPEAT_PAD);
        }
        SetTransform(src, inverse, sampling, false);
    }
    // The 8-bit coverage format gives smooth edges. All offsets are 0, so the source is looked up
    // by frame position and the inverse transform does the rest.
    pixman_composite_triangles(PIXMAN_OP_OVER, src, dst_, PIXMAN_a8, 0, 0, 0, 0, static_cast<int>(tris.size()),
                               tris.data());
    if (source) pixman_image_set_transform(src, nullptr);
    pixman_image_unref(src);
}

// Paints one colour through a map with a byte of coverage per pixel, placed with its top-left
// corner at x, y. The bytes are not copied and are needed only during the call; stride is in bytes
// and must be a multiple of 4, because pixman steps in 32-bit words.
void Compositor::Mask(const uint8_t* coverage, int width, int height, int stride, int x, int y, Color c) {
    if (!dst_ || !coverage || width <= 0 || height <= 0 || c.a <= 0) return;
    const IntBox box = IntBox{x, y, x + width, y + height}.Intersect(clip_);
    if (box.empty()) return;
    pixman_image_t* mask = pixman_image_create_bits(PIXMAN_a8, width, height,
                                                    reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(coverage)), stride);
    pixman_color_t color = PixmanColor(c);
    pixman_image_t* src = pixman_image_create_solid_fill(&color);
    // The mask starts where the clip cut it: drawn at x -3 with a clip from 0, its first visible
    // column is 3.
    pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst_, 0, 0, box.x0 - x, box.y0 - y, box.x0, box.y0,
                             box.x1 - box.x0, box.y1 - box.y0);
    pixman_image_unref(src);
    pixman_image_unref(mask);
}

}  // namespace Engine::render
