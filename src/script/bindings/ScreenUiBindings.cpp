// Script registrations for screen adaptation, UI input helpers, layer and display helpers.
#include "script/bindings/Bindings.h"

#include "platform/engine/TypeRegistry.h"
#include "ui/FullScreenHelper.h"

namespace Tovela::Bindings {

void RegisterScreenUi() {
    // Component types that templates and scenes in bundles carry without glue of their own.
    Engine::TypeRegistry::Register<FullScreenHelper>();
}

}  // namespace Tovela::Bindings
