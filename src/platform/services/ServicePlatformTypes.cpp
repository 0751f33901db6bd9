/*
 * Makes WebView known to the type registry, the one component registered here.
 */
#include "platform/services/ServicePlatformTypes.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/services/WebView.h"

namespace Engine {

void RegisterServicePlatformTypes() { TypeRegistry::Register<WebView>(); }

}  // namespace Engine
