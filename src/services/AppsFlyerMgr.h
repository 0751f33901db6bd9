// The AppsFlyer attribution service's manager. The launch configuration starts it with the
// developer key; an empty key means the service was never started, and events are dropped.
//
// The service itself is the "appsflyer" attribution backend (see ADJustMgr.h). The developer
// key is a credential: it goes to the backend only, never into a log line or the journal.
#pragma once

#include <string>

#include "util/MonoSingleton.h"

namespace Tovela {

class AppsFlyerMgr : public MonoSingleton<AppsFlyerMgr> {
public:
    // Starts the service with the key and the application's package identifier as app id.
    void Launch(const std::string& key);
    // Sends the in-app event with the one value key → value; nothing before Launch.
    void AddEvent(const std::string& eventName, const std::string& key, const std::string& value);

    std::string token;
    int launchCount = 0;
};

}  // namespace Tovela
