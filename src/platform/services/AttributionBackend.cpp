/*
 * Picks the backend for an attribution service: one installed under exactly that name, otherwise a
 * single local backend shared by all the remaining services. Both are kept in one registry that is
 * built on first use. The helpers at the end turn log levels into names and engine log calls.
 */
#include "platform/services/AttributionBackend.h"

#include <map>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/services/LocalAttribution.h"
#include "platform/services/ServiceSettings.h"
#include "platform/web/WebTransfers.h"

namespace Engine {

namespace {

struct Registry {
    std::map<std::string, std::shared_ptr<AttributionBackend>> installed;
    std::shared_ptr<LocalAttribution> local;
};

Registry& R() {
    // The engine's loop and transfers are made first so they are torn down after the backends
    // at exit: a collector removes its frame hook and aborts its request when it goes.
    Runtime::Get();
    WebTransfers::Get();
    static Registry r;
    return r;
}

}  // namespace

std::shared_ptr<AttributionBackend> AttributionServices::For(const std::string& service) {
    auto& r = R();
    if (auto it = r.installed.find(service); it != r.installed.end()) return it->second;
    const auto kind = ServiceSettings::Get().attributionBackend;
    // The local backend is made on first need and replaced when the configured kind has changed,
    // so a new setting takes effect at the next lookup. A caller still holding the earlier pointer
    // keeps the old backend alive.
    if (!r.local || r.local->kind() != kind) r.local = std::make_shared<LocalAttribution>(kind);
    return r.local;
}

void AttributionServices::Install(const std::string& service, std::shared_ptr<AttributionBackend> backend) {
    // Installing null removes the entry, which sends the service back to the local backend.
    if (backend) R().installed[service] = std::move(backend);
    else R().installed.erase(service);
}

void AttributionServices::Reset() {
    R().installed.clear();
    R().local.reset();
}

const char* AttributionLogLevelName(AttributionLogLevel level) {
    switch (level) {
    case AttributionLogLevel::Verbose: return "verbose";
    case AttributionLogLevel::Debug: return "debug";
    case AttributionLogLevel::Info: return "info";
    case AttributionLogLevel::Warn: return "warn";
    case AttributionLogLevel::Error: return "error";
    case AttributionLogLevel::Assert: return "assert";
    case AttributionLogLevel::Suppress: return "suppress";
    }
    return "info";
}

void WriteServiceLog(AttributionLogLevel level, const std::string& text) {
    if (level >= AttributionLogLevel::Error) Log::Error(text);
    else if (level == AttributionLogLevel::Warn) Log::Warning(text);
    else Log::Info(text);
}

}  // namespace Engine
