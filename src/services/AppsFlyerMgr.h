// The AppsFlyer attribution service's manager. The launch configuration starts it with the
// developer key; an empty key means the service was never started.
//
// For now the service client is not wired: `Launch` only records the call. The key is a
// credential: it is kept for the service and never written to a log.
#pragma once

#include <string>

#include "util/MonoSingleton.h"

namespace Tovela {

class AppsFlyerMgr : public MonoSingleton<AppsFlyerMgr> {
public:
    void Launch(const std::string& key);

    std::string token;
    int launchCount = 0;
};

}  // namespace Tovela
