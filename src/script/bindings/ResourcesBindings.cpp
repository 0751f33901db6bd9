#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterResources() {}

}  // namespace Tovela::Bindings
