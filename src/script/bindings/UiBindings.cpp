#include "script/bindings/Bindings.h"

namespace Tovela::Bindings {

void RegisterUi() {}

}  // namespace Tovela::Bindings
