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
    std::string error;
    Tovela::AppConfig config;
    config.channel = -7;
    if (!Tovela::AppConfig::FromJson(text, config, &error) && config.channel != -7) std::abort();

    std::vector<Tovela::ChannelVersion> versions(1);
    if (!Tovela::ChannelVersion::ParseList(text, versions, &error) && versions.size() != 1) std::abort();

    std::vector<Tovela::PathAndName> files(1);
    if (!Tovela::PathAndName::ParseList(text, files, &error) && files.size() != 1) std::abort();
    return 0;
}
