// Registers the UI component types with the engine's type registry, so that templates and
// scenes read from bundles can name them ("RectTransform", "Canvas", "Image", "ScrollRect",
// "VerticalLayoutGroup", "RecycleListView", ...) before any
// code has added one. The app calls it once at start; calling it again is harmless.
#pragma once

namespace Engine {

void RegisterUITypes();

}  // namespace Engine
