/*
 * Draws the whole screen into a frame on the CPU. Each camera in turn clears its viewport, draws
 * its items clipped to it and lets the image hooks rework the result; the overlay follows over the
 * full frame. The compositor and painter persist between renders, while the hooks are shared by
 * all renderers.
 */
#include "platform/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/anim/DrawOrder.h"
#include "platform/anim/Renderer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/render/Composite.h"
#include "platform/render/DrawGraphics.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Engine {

using namespace render;

namespace {

struct HookEntry {
    int id;
    SoftwareRenderer::CameraImageHook fn;
};

std::vector<HookEntry>& Hooks() {
    static std::vector<HookEntry> hooks;
    return hooks;
}
int nextHookId = 1;

// Flips a camera's rectangle from y up to rows counted from the top: in a frame 100 high, y 0 with
// height 25 becomes rows 75 to 100. The edges are rounded rather than the size, so viewports that
// share an edge meet without a gap or overlap.
IntBox ViewportBox(const Camera& camera, int frameHeight) {
    const Rect r = camera.pixelRect();
    const int x0 = static_cast<int>(std::lround(r.x)), x1 = static_cast<int>(std::lround(r.x + r.width));
    const int y0 = frameHeight - static_cast<int>(std::lround(r.y + r.height));
    const int y1 = frameHeight - static_cast<int>(std::lround(r.y));
    return {x0, y0, x1, y1};
}

}  // namespace

// The painter keeps a reference to the compositor, so the compositor must be declared first: it is
// then built before the painter and destroyed after it.
struct SoftwareRenderer::Impl {
    Compositor compositor;
    GraphicPainter painter{compositor};
};

SoftwareRenderer::SoftwareRenderer() : impl_(std::make_unique<Impl>()) {}
SoftwareRenderer::~SoftwareRenderer() = default;

Frame SoftwareRenderer::Render() {
    Frame frame;
    Render(frame);
    return frame;
}

void SoftwareRenderer::Render(Frame& frame) {
    const int w = std::max(Screen::width(), 1), h = std::max(Screen::height(), 1);
    // A frame of the right size is reused with its buffer, even when its rows are padded;
    // otherwise a new one replaces it.
    if (frame.width != w || frame.height != h || frame.stride < w * 4 ||
        frame.pixels.size() < static_cast<size_t>(frame.stride) * h)
        frame = Frame(w, h);
    stats_ = {};
    Compositor& comp = impl_->compositor;
    GraphicPainter& painter = impl_->painter;
    comp.Begin(frame);
    // What no camera covers stays black.
    comp.Fill(comp.frameBox(), Color::black());

    auto drawItems = [&](const std::vector<DrawItem>& items, const Camera* camera, IntBox viewport) {
        const Projection projection{camera, h};
        for (const DrawItem& item : items) {
            if (item.canvas) {
                ++stats_.canvasItems;
                for (Graphic* g : DrawOrder::GraphicsOf(*item.canvas)) painter.Draw(*g, projection, viewport, stats_);
            } else if (item.renderer) {
                painter.Draw(*item.renderer, projection, viewport, stats_);
            }
        }
    };

    for (Camera* camera : DrawOrder::Cameras()) {
        ++stats_.cameras;
        // A viewport may lie partly or wholly outside the screen; the intersection keeps drawing,
        // and the rectangle given to hooks, inside the frame.
        const IntBox viewport = ViewportBox(*camera, h).Intersect(comp.frameBox());
        comp.SetClip(viewport);
        // A screen has no transparency: the clear colour fills opaque whatever its alpha.
        const Color clear = camera->backgroundColor;
        comp.Fill(viewport, Color(clear.r, clear.g, clear.b, 1));
        drawItems(DrawOrder::ForCamera(*camera), camera, viewport);
        comp.SetClip(comp.frameBox());
        if (!viewport.empty()) {
            const PixelRect rect{viewport.x0, viewport.y0, viewport.x1 - viewport.x0, viewport.y1 - viewport.y0};
            // A hook may add or remove hooks; run the ones there were.
            const std::vector<HookEntry> hooks = Hooks();
            // Hooks see this camera's items and what earlier cameras left in the rectangle, but
            // not the overlay, which is drawn later. The list is copied per camera, so a change
            // made by a hook counts from the next camera on.
            for (const HookEntry& hook : hooks) hook.fn(*camera, frame, rect);
        }
    }
    const IntBox whole = comp.frameBox();
    comp.SetClip(whole);
    // The null camera selects the overlay projection, one unit a pixel.
    drawItems(DrawOrder::Overlay(), nullptr, whole);
    comp.End();
    comp.Sweep();
    painter.Sweep();
}

int SoftwareRenderer::AddCameraImageHook(CameraImageHook hook) {
    // Ids count upwards, so removing an old id does not hit a hook added later.
    const int id = nextHookId++;
    Hooks().push_back({id, std::move(hook)});
    return id;
}

void SoftwareRenderer::RemoveCameraImageHook(int id) {
    std::erase_if(Hooks(), [id](const HookEntry& e) { return e.id == id; });
}

}  // namespace Engine
