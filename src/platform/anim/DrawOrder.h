// The one rule by which everything visible is ordered, for renderers and canvases alike
// (written out with examples in docs/draw-order.md):
//
//   1. Cameras draw in ascending `depth`; overlay canvases draw after every camera.
//   2. A camera draws the enabled renderers on active objects whose object layer is in its
//      culling mask, the camera-mode canvases that name it, and the world-space canvases.
//   3. Among what one camera draws (and among the overlay canvases) an item draws beneath
//      another when its sorting layer value is lower; on equal layers, when its sorting order
//      is lower; on equal orders, when it is farther from the camera along the camera's view
//      (overlay canvases have no distance); and last, when it comes earlier in the hierarchy
//      (scenes in load order, each depth first, parents before children).
//   4. A canvas item is a root canvas or a nested canvas that overrides sorting. A nested
//      canvas that does not override draws inside the canvas above it. Inside a canvas item
//      graphics draw in hierarchy order, later ones on top.
//
// A camera-mode canvas without a camera draws as an overlay. A canvas item's distance is that
// of its own object.
#pragma once

#include <vector>

namespace Engine {

class Camera;
class Canvas;
class Graphic;
class Renderer;

struct DrawItem {
    Renderer* renderer = nullptr;  // exactly one of the two is set
    Canvas* canvas = nullptr;
    int sortingLayerValue = 0;
    int sortingOrder = 0;
    float distance = 0;
    int hierarchyIndex = 0;
};

class DrawOrder {
public:
    // True when `a` draws beneath `b` (rule 3).
    static bool Beneath(const DrawItem& a, const DrawItem& b);
    // What a camera draws, beneath first.
    static std::vector<DrawItem> ForCamera(const Camera& camera);
    // The overlay canvas items, beneath first.
    static std::vector<DrawItem> Overlay();
    // The enabled cameras in the order they draw.
    static std::vector<Camera*> Cameras();
    // The graphics a canvas item draws, beneath first (rule 4).
    static std::vector<Graphic*> GraphicsOf(const Canvas& canvas);
};

}  // namespace Engine
