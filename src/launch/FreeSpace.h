// Whether the files of an update or a game download fit the free space of the writable data
// directory: the bytes to download plus a margin (LaunchSettings: a share of the bytes and a
// fixed amount, for the temporary files and the manifest) must not exceed what the free-space
// probe reports. When the probe cannot tell, nothing is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "launch/Language.h"

namespace Tovela {

struct SpaceShortfall {
    uint64_t needed = 0;  // the bytes to download with the margin
    uint64_t free = 0;

    // "Not enough free space: 120.5 MB needed, 80.2 MB free" in the player's language
    // (English for every language without a text of its own).
    std::string Text(Language language = Language::English) const;
};

// None when `bytes` fit below `folder` (the nearest existing folder on its path is probed).
std::optional<SpaceShortfall> CheckFreeSpace(const std::string& folder, uint64_t bytes);

}  // namespace Tovela
