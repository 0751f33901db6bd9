// Registers the component types of the services' platform side (the web view) with the engine's
// type registry, so scenes and templates can name them. Calling it again is harmless.
#pragma once

namespace Engine {

void RegisterServicePlatformTypes();

}  // namespace Engine
