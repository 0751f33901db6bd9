// Script registrations for the software renderer and screenshots.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterRender() {}

}  // namespace Tovela::Bindings
