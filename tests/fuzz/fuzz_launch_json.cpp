// Feeds arbitrary bytes to the launch layer's JSON readers: the configuration, the server's
// version list and the shipped file list. None may crash; a refused text leaves its output as
// it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "launch/AppConfig.h"
#include "launch/ChannelVersion.h"
#include "launch/PathAndName.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    // A failure always says why.
    if (auto config = Tovela::AppConfig::FromJson(text); !config && config.error().empty()) std::abort();
    if (auto versions = Tovela::ChannelVersion::ParseList(text); !versions && versions.error().empty()) std::abort();
    if (auto files = Tovela::PathAndName::ParseList(text); !files && files.error().empty()) std::abort();
    return 0;
}
