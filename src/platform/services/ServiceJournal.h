// The services' journal: one SQLite database in the writable data directory ("services.db" by
// default) that records what the client reported to the outside services, so game teams can see
// and test it (`tovela-player --events`, or `sqlite3 services.db`).
//
//   attribution_events  every attribution start and tracked event (the event journal backend),
//                       or every one not yet delivered (the collector backend, which removes a
//                       row once the collector answered 2xx)
//   platform_calls      every URL, share and intent the platform opener was handed
//
// Every append is committed before it returns (WAL, full sync), so a kill right after it loses
// nothing. Values are always bound, never spliced into SQL. Keys, tokens and registration
// tokens are never stored here: callers pass only what the services may show.
//
// Main thread only: one connection per database, no locking of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "util/Result.h"

struct sqlite3;

namespace Engine {

using TextPairs = std::vector<std::pair<std::string, std::string>>;

struct JournalEvent {
    int64_t id = 0;                  // row id, in the order of tracking
    std::string uid;                 // random id, sent to the collector so it can drop repeats
    double time = 0;                 // seconds since the Unix epoch
    std::string service;             // "adjust", "appsflyer"
    std::string kind;                // "start" or "event"
    std::string event;               // the Adjust event token or the AppsFlyer event name
    std::optional<double> revenue;   // with `currency` (an ISO code)
    std::string currency;
    TextPairs parameters;            // partner parameters, event values, or the start's settings
};

struct JournalCall {
    int64_t id = 0;
    double time = 0;
    std::string action;   // "open_url", "share_text", "sms", "android_intent"
    std::string target;   // the URL, the text, the intent's data URI
    TextPairs details;    // the rest (intent action, extras, the command used)
    std::string outcome;  // "started", "recorded", "no opener", "refused: ..."
};

class ServiceJournal {
public:
    // The journal of the current writable data directory, opened (and created) on first use and
    // reopened when the directory changes.
    static ServiceJournal& Get();
    // Closes the shared journal (the next Get opens it again).
    static void CloseShared();
    // The journal file of a data directory.
    static std::string PathIn(const std::string& dataDir);

    explicit ServiceJournal(std::string path);
    ~ServiceJournal();
    ServiceJournal(const ServiceJournal&) = delete;
    ServiceJournal& operator=(const ServiceJournal&) = delete;

    // Opens the file, creating it and its tables unless `mustExist`.
    Tovela::Status Open(bool mustExist = false);
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Fills in `uid`, `time` (when 0) and `id`.
    Tovela::Status AppendEvent(JournalEvent& event);
    // Oldest first; at most `limit` rows when limit > 0.
    Tovela::Result<std::vector<JournalEvent>> Events(int limit = 0);
    Tovela::Result<int64_t> EventCount();
    Tovela::Status RemoveEvents(const std::vector<int64_t>& ids);

    Tovela::Status AppendCall(JournalCall& call);
    Tovela::Result<std::vector<JournalCall>> Calls();

    // Text pairs as a JSON object and back (the parameters and details columns).
    static std::string PairsToJson(const TextPairs& pairs);
    static TextPairs PairsFromJson(const std::string& json);

private:
    Tovela::Status Fail(const std::string& what);

    std::string path_;
    sqlite3* db_ = nullptr;
};

// Wall-clock seconds since the Unix epoch, with the fraction.
double UnixNow();
// `bytes` random bytes from the system as lower-case hex.
std::string RandomHex(size_t bytes);

}  // namespace Engine
