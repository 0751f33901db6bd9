// One entry of the update server's version list ("version.txt"): the newest content version of
// a distribution channel. A channel may have several entries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tovela {

struct ChannelVersion {
    int32_t channel = 0;
    std::string version;

    // A JSON array of {"channel": integer, "version": string}. False (with the reason) for
    // anything else; `out` is then untouched.
    static bool ParseList(std::string_view text, std::vector<ChannelVersion>& out, std::string* error);
};

}  // namespace Tovela
