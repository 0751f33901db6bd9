// Script registrations for the tweening library, its eases and the animation curves.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterTween() {}

}  // namespace Tovela::Bindings
