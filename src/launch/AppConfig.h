// The launch configuration record: what "config.bytes" (one JSON object) says about this build.
// Absent keys keep the defaults below; keys that are not listed are skipped; a listed key with
// a value of the wrong type makes the whole read fail, so a half-applied record never exists.
// Strings that would be null are empty here: nothing downstream tells the two apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

    // Fills `out` from JSON text; on failure `out` is untouched and `error` says why.
    static bool FromJson(std::string_view text, AppConfig& out, std::string* error);
};

}  // namespace Tovela
