// Registers the services' component types with the engine's type registry, so scenes and
// templates can name them ("ADJustMgr", "FireBaseMgr", "WebGLManager", "WebViewTool", ...).
// The app calls it once at start; calling it again is harmless.
#pragma once

namespace Tovela {

void RegisterServicesTypes();

}  // namespace Tovela
