#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterUtil() {}

}  // namespace Tovela::Bindings
