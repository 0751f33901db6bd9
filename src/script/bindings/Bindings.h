// The registration functions of the script API, one per subsystem; ScriptApi::RegisterAll calls
// them in dependency order (a base type before the types derived from it).
#pragma once

namespace Tovela::Bindings {

void RegisterEngine();     // engine core: objects, scene graph, value types, services
void RegisterScript();     // the Lua host and its companions, the timer wheels
void RegisterUtil();       // file and path utilities
void RegisterNet();        // byte buffers, TCP and WebSocket clients, HTTP
void RegisterResources();  // bundles, resources manager
void RegisterLaunch();     // launcher, update manager, downloads
void RegisterUi();         // UI widgets

}  // namespace Tovela::Bindings
