// The software renderer: draws what a phone would show of the running engine into a Frame of
// the screen size. Nothing draws by itself: the engine's frames cost nothing until a caller
// (a screenshot, the preview window, a test) asks for a picture with Render.
//
// A picture is made in this order:
//   1. the frame is cleared to opaque black: what no camera covers (outside every camera's
//      viewport rectangle) stays black, as the bars around a letterboxed view do on a phone;
//   2. each enabled camera in draw order clears its viewport to its background colour, draws
//      its renderers and canvases by the draw-order rule (DrawOrder), and then the camera
//      image hooks run on its viewport (post-effects such as a screen ripple);
//   3. the overlay canvases draw on top of everything.
//
// A canvas item draws its graphics in hierarchy order: images (simple, sliced by the sprite's
// border, tiled, filled), raw images with their UV rectangle, labels and rich labels, each in
// its colour times the alpha of the canvas groups above it, and clipped by the rect masks
// above it. Renderers draw skeletons' region attachments, particles as sprites and line
// renderers. Compositing goes through pixman.
//
// Not thread-safe: render on the main thread, between frames.
#pragma once

#include <functional>
#include <memory>

#include "platform/render/Frame.h"

namespace Engine {

class Camera;

// Integer pixel rectangle, x from the left and y from the TOP of the frame.
struct PixelRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PixelRect&) const = default;
};

// What the last picture drew, for tests and benchmarks.
struct RenderStats {
    int cameras = 0;
    int canvasItems = 0;
    int graphics = 0;   // graphics drawn (images, raw images, labels)
    int labels = 0;
    int glyphs = 0;
    int renderers = 0;  // renderers drawn (skeletons, particles, lines)
    int masked = 0;     // graphics drawn wholly outside their mask (skipped)
};

class SoftwareRenderer {
public:
    SoftwareRenderer();
    ~SoftwareRenderer();
    SoftwareRenderer(const SoftwareRenderer&) = delete;
    SoftwareRenderer& operator=(const SoftwareRenderer&) = delete;

    // A picture of the current scene at the screen's size (Screen::width() x height()).
    Frame Render();
    // The same into `frame`, which is resized to the screen's size when it differs (its pixels
    // are reused otherwise).
    void Render(Frame& frame);

    const RenderStats& lastStats() const { return stats_; }

    // Runs after a camera has drawn, on the frame and the camera's viewport; it may change the
    // pixels of the viewport (a post-effect reads the camera's image and writes it back).
    // Hooks are global (every renderer runs them) and run in the order they were added.
    using CameraImageHook = std::function<void(Camera& camera, Frame& frame, PixelRect viewport)>;
    static int AddCameraImageHook(CameraImageHook hook);
    static void RemoveCameraImageHook(int id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

}  // namespace Engine
