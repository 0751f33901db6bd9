// Registers the sound player's component types (and the platform's audio types they use) with
// the engine's type registry, so that templates and scenes can name them ("SoundPlayerManager",
// "ClickSound", "AudioSource") before any code has added one. The app calls it once at start;
// calling it again is harmless.
#pragma once

namespace Tovela {

void RegisterSoundTypes();

}  // namespace Tovela
