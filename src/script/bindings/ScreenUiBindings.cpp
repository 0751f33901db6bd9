// Script registrations for screen adaptation, UI input helpers, layer and display helpers.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterScreenUi() {}

}  // namespace Tovela::Bindings
