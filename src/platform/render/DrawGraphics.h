// Drawing of one graphic or renderer: the geometry of images (simple, sliced, tiled, filled),
// raw images, labels, meshes (skeletons), particles and lines, handed to the compositor.
// Internal to the software renderer.
#pragma once

#include <memory>
#include <unordered_map>

#include "platform/engine/Math.h"
#include "platform/render/Composite.h"
#include "platform/render/SoftwareRenderer.h"

namespace Engine {
class Camera;
class Graphic;
class Renderer;
class Transform;
class RectTransform;
}  // namespace Engine

namespace Engine::render {

// World points to frame pixels: through a camera, or (none) the overlay's one pixel a unit
// with y flipped so that row 0 is the top.
struct Projection {
    const Camera* camera = nullptr;
    int frameHeight = 0;
    Vector2 operator()(Vector3 world) const;
};

class GraphicPainter {
public:
    explicit GraphicPainter(Compositor& compositor);
    ~GraphicPainter();

    void Draw(const Graphic& graphic, const Projection& projection, IntBox viewport, RenderStats& stats);
    void Draw(Renderer& renderer, const Projection& projection, IntBox viewport, RenderStats& stats);
    void Sweep();

private:
    struct Text;
    Compositor& comp_;
    std::unique_ptr<Text> text_;
};

// The frame's axis-aligned box around a rect transform's rectangle.
IntBox ScreenBox(const RectTransform& rt, const Projection& projection);

}  // namespace Engine::render
