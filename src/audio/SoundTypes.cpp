/*
 * Registers the platform's audio types, then the player and the click component, through one call
 * for the app's start.
 */
#include "audio/SoundTypes.h"

#include "audio/ClickSound.h"
#include "audio/SoundPlayerManager.h"
#include "platform/audio/AudioTypes.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

void RegisterSoundTypes() {
    Engine::RegisterAudioTypes();
    Engine::TypeRegistry::Register<SoundPlayerManager>();
    Engine::TypeRegistry::Register<ClickSound>();
}

}  // namespace Tovela
