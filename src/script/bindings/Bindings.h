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
void RegisterUiWidgetSet();  // layouts, scroll views, input fields, recycling views (RegisterUi calls it)
void RegisterTween();      // the tweening library, eases, curves
void RegisterAudio();      // audio clips, sources, the sound player
void RegisterAnim();       // animation clips, the animator, skeletons, particles, renderers
void RegisterWidgets();    // slot reels, fly effects, Plinko, the lucky wheel, keno, effects
void RegisterScreenUi();   // screen adaptation, UI input, layer and display helpers
void RegisterServices();   // attribution, push messaging, native bridges
void RegisterRender();     // the software renderer and screenshots

}  // namespace Tovela::Bindings
