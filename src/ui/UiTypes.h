// Registers the screen and UI helper component types with the engine's type registry, so
// templates and scenes read from bundles can name them, and lets clips' "Event" keys reach
// AnimatorEvent. The app calls it once at start (the script API registration does); calling it
// again is harmless.
#pragma once

namespace Tovela {

void RegisterUiHelperTypes();

}  // namespace Tovela
