// Script registrations for attribution, push messaging and the native bridges.
#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterServices() {}

}  // namespace Tovela::Bindings
