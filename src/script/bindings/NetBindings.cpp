#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterNet() {}

}  // namespace Tovela::Bindings
