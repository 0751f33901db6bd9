// One entry of the update server's version list ("version.txt"): the newest content version of
// a distribution channel. A channel may have several entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace Tovela {

struct ChannelVersion {
    int32_t channel = 0;
    std::string version;

    // A JSON array of {"channel": integer, "version": string};
    // anything else is a failure.
    static Result<std::vector<ChannelVersion>> ParseList(std::string_view text);
};

}  // namespace Tovela
