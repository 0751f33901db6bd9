#include "launch/LaunchSettings.h"

namespace Tovela {

namespace {
LaunchSettings& Storage() {
    static LaunchSettings settings;
    return settings;
}
}  // namespace

LaunchSettings& LaunchSettings::Get() { return Storage(); }

void LaunchSettings::Restore() { Storage() = LaunchSettings(); }

}  // namespace Tovela
