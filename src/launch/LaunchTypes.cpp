/*
 * Makes the launch layer's components known to the engine in one pass, the platform's widgets
 * first and then the layer's own types. Some of them, such as UIInitLoading and ShowByLanguage,
 * describe their template fields in a static Reflect function.
 */
#include "launch/LaunchTypes.h"

#include "launch/DownLoadGame.h"
#include "launch/DownLoadGameTask.h"
#include "launch/DownLoadTaskManager.h"
#include "launch/GameConfig.h"
#include "launch/GameLaunch.h"
#include "launch/InitDownLoadGame.h"
#include "launch/InitDownLoadGameTask.h"
#include "launch/ShowByLanguage.h"
#include "launch/StartLanguage.h"
#include "launch/UIInitLoading.h"
#include "launch/UpdateManager.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/UITypes.h"

namespace Tovela {

void RegisterLaunchTypes() {
    using Engine::TypeRegistry;
    // The loading screen template is made of the platform's widgets.
    Engine::RegisterUITypes();
    // A new launch component that a template or scene names needs its own line in this list;
    // otherwise it is unknown until other code registers it.
    TypeRegistry::Register<GameLaunch>();
    TypeRegistry::Register<UpdateManager>();
    TypeRegistry::Register<TaskHost>();
    TypeRegistry::Register<InitDownLoadGame>();
    TypeRegistry::Register<InitDownLoadGameTask>();
    TypeRegistry::Register<DownLoadGame>();
    TypeRegistry::Register<DownLoadGameTask>();
    TypeRegistry::Register<DownLoadTaskManager>();
    TypeRegistry::Register<UIInitLoading>();
    TypeRegistry::Register<StartLanguage>();
    TypeRegistry::Register<ShowByLanguage>();
    TypeRegistry::Register<GameConfig>();
}

}  // namespace Tovela
