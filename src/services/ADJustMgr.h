// The Adjust attribution service's manager. The launch configuration starts it with the app
// token and the environment; the scripts then report business events through it by name, and
// the event map file of the package ("adjust/<app token>.txt") turns each name into the
// service's event token.
//
// The service itself is the "adjust" attribution backend (platform/services/AttributionBackend.h):
// the local event journal or HTTP collector, or a vendor's client a phone build installs.
// The app token is a credential: it goes to the backend and into the path of the event map
// file, never into a log line or the journal.
#pragma once

#include <map>
#include <string>

#include "platform/engine/Task.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class ADJustMgr : public MonoSingleton<ADJustMgr> {
public:
    // Starts the service (environment "sandbox" or "production", log level info, URL strategy
    // "india", the service's log lines into the program's log), then loads the event map.
    void Launch(const std::string& token, bool isSadnBox);
    // Frame task: reads the event map file of `token_` from the package data directory.
    Engine::Task LoadConfig(std::string token_);

    // Tracks the mapped event; a name the map does not hold (or an event before the map has
    // loaded) tracks nothing.
    void AddEvent(const std::string& eventName);
    void AddDeposit(const std::string& eventName, double amount, const std::string& currency);
    void AddEventWithParameter(const std::string& eventName, const std::string& key, const std::string& value);

    // Parses event map text into `map`, logging each entry added; stops at the first entry
    // without a colon or with a name already in the map. Answers the number of entries added.
    static int ParseEventMap(const std::string& text, std::map<std::string, std::string>& map);

    std::map<std::string, std::string> eventNameToToken;
    std::string token;

    // What the last `Launch` asked for.
    int launchCount = 0;
    bool launchedInSandbox = false;
    // True once LoadConfig has ended, whatever it found.
    bool configLoaded = false;

private:
    // The mapped event token, or null (with the "not found" line when asked and logging is on).
    const std::string* EventToken(const std::string& eventName, bool logMissing) const;
};

}  // namespace Tovela
