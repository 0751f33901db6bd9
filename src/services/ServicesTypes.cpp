/*
 * Makes the service components known by type to the engine's registry, after the platform's own
 * service types.
 */
#include "services/ServicesTypes.h"

#include "platform/engine/TypeRegistry.h"
#include "platform/services/ServicePlatformTypes.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"
#include "services/FireBaseMgr.h"
#include "services/NativeGalleryHelper.h"
#include "services/WebGLManager.h"
#include "services/WebGLReceiver.h"
#include "services/WebViewTool.h"

namespace Tovela {

// A new component of this library needs its own line here before scenes can name it. Share, which
// derives from Singleton and not MonoSingleton, is not listed.
void RegisterServicesTypes() {
    using Engine::TypeRegistry;
    Engine::RegisterServicePlatformTypes();
    TypeRegistry::Register<ADJustMgr>();
    TypeRegistry::Register<AppsFlyerMgr>();
    TypeRegistry::Register<FireBaseMgr>();
    TypeRegistry::Register<WebGLReceiver>();
    TypeRegistry::Register<WebGLManager>();
    TypeRegistry::Register<WebViewTool>();
    TypeRegistry::Register<NativeGalleryHelper>();
}

}  // namespace Tovela
