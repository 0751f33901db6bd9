// The launch configuration record: what "config.bytes" (one JSON object) says about this build.
// Absent keys keep the defaults below; keys that are not listed are skipped; a listed key with
// a value of the wrong type makes the whole read fail, so a half-applied record never exists.
// Strings that would be null are empty here: nothing downstream tells the two apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace Tovela {

struct AppConfig {
    AppConfig();

    int32_t channel = 0;
    std::string version;
    std::string gameParam;
    std::string connectServer;
    std::string updateUrl;
    bool openLog = false;
    std::string adJustToken;
    bool isAdJustSandBox = false;
    std::string appsFlyerKey;
    std::string appVersionUrl;
    std::vector<std::string> updateUrls;  // defaults to the build's update domains

    // The record of a JSON text; the failure says why it is not one.
    static Result<AppConfig> FromJson(std::string_view text);
};

}  // namespace Tovela
