// The Adjust attribution service's manager. The launch configuration starts it with the app
// token and the environment; the scripts report business events through it by name.
//
// For now the service client is not wired: `Launch` only records that it was called and with
// what environment, so the launch layer's contract can be checked. The token is a credential:
// it is kept for the service and never written to a log.
#pragma once

#include <map>
#include <string>

#include "util/MonoSingleton.h"

namespace Tovela {

class ADJustMgr : public MonoSingleton<ADJustMgr> {
public:
    void Launch(const std::string& token, bool isSadnBox);

    std::map<std::string, std::string> eventNameToToken;
    std::string token;

    // What the last `Launch` asked for; for the service client and for tests.
    int launchCount = 0;
    bool launchedInSandbox = false;
};

}  // namespace Tovela
