// The compositor under the software renderer: pieces of textures, solid colours and glyphs
// blended onto a frame through pixman. Internal to the renderer (and its benchmark).
#pragma once

#include <pixman.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/media/Texture2D.h"
#include "platform/render/Frame.h"

namespace Engine::render {

// x' = a x + c y + e, y' = b x + d y + f.
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    Vector2 Apply(Vector2 p) const {
        return {static_cast<float>(a * p.x + c * p.y + e), static_cast<float>(b * p.x + d * p.y + f)};
    }
    // this after `inner`.
    Affine operator*(const Affine& in) const {
        return {a * in.a + c * in.b, b * in.a + d * in.b, a * in.c + c * in.d, b * in.c + d * in.d,
                a * in.e + c * in.f + e, b * in.e + d * in.f + f};
    }
    double det() const { return a * d - b * c; }
    bool Invert(Affine& out) const;
    bool axisAligned() const;
    // Maps the rectangle (x0,y0)-(x1,y1) onto the parallelogram o, o+u, o+v.
    static Affine FromRect(double x0, double y0, double x1, double y1, Vector2 o, Vector2 u, Vector2 v);
};

struct IntBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    IntBox Intersect(const IntBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
};

// A texture's pixels as pixman sees them: premultiplied, rows top-down.
struct TextureImage {
    std::weak_ptr<Texture2D> texture;
    int applyCount = -1;
    const void* data = nullptr;
    size_t size = 0;
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    pixman_image_t* image = nullptr;
    int idle = 0;  // pictures drawn since it was last used
    ~TextureImage();
};

enum class Sampling { Bilinear, Nearest };

class Compositor {
public:
    Compositor();
    ~Compositor();

    // Targets a frame; drawing is clipped to `clip` (and the frame).
    void Begin(Frame& frame);
    void End();
    void SetClip(IntBox clip);
    IntBox frameBox() const { return {0, 0, width_, height_}; }

    void Fill(IntBox box, Color straight);  // replaces the pixels (SRC)

    // The cached pixman image of a texture; null for a texture without pixels.
    TextureImage* Texture(const std::shared_ptr<Texture2D>& texture);
    // Drops the images of textures that are gone or were not drawn for a while (a texture shown
    // now and then is not converted again every time).
    void Sweep();

    // Blends (OVER) the part (sx0,sy0)-(sx1,sy1) of `source` (pixel coordinates, y down), mapped
    // to the frame by `toFrame`, times `tint` (straight colour). `repeat` tiles the source
    // outside that part instead of stretching its edge.
    void Textured(pixman_image_t* source, double sx0, double sy0, double sx1, double sy1, const Affine& toFrame,
                  Color tint, Sampling sampling, bool repeat = false);
    // A parallelogram of one colour: the unit square mapped by `toFrame`.
    void Solid(const Affine& toFrame, Color straight);
    // Triangles in frame coordinates, textured through `sourceToFrame` (or solid with a null
    // source), times `tint`.
    void Triangles(pixman_image_t* source, const Affine& sourceToFrame, const std::vector<Vector2>& points,
                   Color tint, Sampling sampling, bool repeat = false);
    // A coverage mask (one byte a pixel) at a frame position, in one colour.
    void Mask(const uint8_t* coverage, int width, int height, int stride, int x, int y, Color straight);

    pixman_image_t* target() const { return dst_; }

private:
    pixman_image_t* Tinted(pixman_image_t* source, Color tint);
    pixman_image_t* dst_ = nullptr;
    int width_ = 0, height_ = 0;
    IntBox clip_;
    std::unordered_map<const Texture2D*, std::unique_ptr<TextureImage>> textures_;
};

// A view of part of a texture image (x, y, w, h in its pixels, y down), sharing its pixels; the
// caller unrefs it.
pixman_image_t* SubImage(const TextureImage& image, int x, int y, int w, int h);
pixman_color_t PixmanColor(Color straight);

}  // namespace Engine::render
