/*
 * Holds the process-wide settings object; Restore overwrites it in place, so references from Get
 * stay valid.
 */
#include "platform/services/ServiceSettings.h"

namespace Engine {

ServiceSettings& ServiceSettings::Get() {
    static ServiceSettings settings;
    return settings;
}

void ServiceSettings::Restore() { Get() = ServiceSettings(); }

}  // namespace Engine
