// Script registrations for animation clips, the animator, skeletal views, particle systems and renderers.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterAnim() {}

}  // namespace Tovela::Bindings
