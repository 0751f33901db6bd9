#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterLaunch() {}

}  // namespace Tovela::Bindings
