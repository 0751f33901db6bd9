// Script registrations for audio clips, sources and the sound player.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterAudio() {}

}  // namespace Tovela::Bindings
