// Registers the launch layer's component types with the engine's type registry, so that
// templates and scenes in bundles (the loading screen in "uiinit", the first scene) can name
// them before any code has added one. The app calls it once at start; calling it again is
// harmless.
#pragma once

namespace Tovela {

void RegisterLaunchTypes();

}  // namespace Tovela
