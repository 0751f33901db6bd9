/*
 * Holds the one process-wide settings object, built on first use, and supplies the statvfs probe
 * that the defaults point to.
 */
#include "launch/LaunchSettings.h"

#include <sys/statvfs.h>

namespace Tovela {

namespace {
LaunchSettings Shipped() {
    LaunchSettings settings;
    settings.freeSpaceProbe = &LaunchSettings::StatvfsFreeBytes;
    return settings;
}
LaunchSettings& Storage() {
    static LaunchSettings settings = Shipped();
    return settings;
}
}  // namespace

std::optional<unsigned long long> LaunchSettings::StatvfsFreeBytes(const std::string& folder) {
    struct statvfs st {};
    if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
    // The block count is in units of f_frsize. Both factors are widened first, so the product is
    // not computed in a narrower type.
    return static_cast<unsigned long long>(st.f_bavail) * static_cast<unsigned long long>(st.f_frsize);
}

LaunchSettings& LaunchSettings::Get() { return Storage(); }

// Assigns into the same object, so references obtained from Get stay valid.
void LaunchSettings::Restore() { Storage() = Shipped(); }

}  // namespace Tovela
