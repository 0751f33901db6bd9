#include "launch/FreeSpace.h"

#include <cstdio>
#include <filesystem>

#include "launch/LaunchSettings.h"

namespace Tovela {

namespace {

// One decimal, in the loading screen's megabytes (2^20 bytes, as its byte-count label).
std::string Megabytes(uint64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

}  // namespace

std::string SpaceShortfall::Text(Language language) const {
    if (language == Language::Portuguese) {
        return "Espaço livre insuficiente: " + Megabytes(needed) + " MB necessários, " + Megabytes(free) +
               " MB livres";
    }
    return "Not enough free space: " + Megabytes(needed) + " MB needed, " + Megabytes(free) + " MB free";
}

std::optional<SpaceShortfall> CheckFreeSpace(const std::string& folder, uint64_t bytes) {
    const LaunchSettings& settings = LaunchSettings::Get();
    if (!settings.freeSpaceProbe) return std::nullopt;
    // The data directory may not exist yet on a first start: its file system is that of the
    // nearest folder that does.
    namespace fs = std::filesystem;
    fs::path probeAt = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code ec;
    while (!fs::is_directory(probeAt, ec) && probeAt.has_parent_path() && probeAt.parent_path() != probeAt)
        probeAt = probeAt.parent_path();
    auto free = settings.freeSpaceProbe(probeAt.string());
    if (!free) return std::nullopt;
    const uint64_t needed = bytes + bytes / 100 * settings.freeSpaceMarginPercent +
                            bytes % 100 * settings.freeSpaceMarginPercent / 100 + settings.freeSpaceMarginBytes;
    if (needed <= *free) return std::nullopt;
    return SpaceShortfall{needed, *free};
}

}  // namespace Tovela
