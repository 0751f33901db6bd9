/*
 * Moves journal rows to the collector as a small state machine stepped by a frame hook. While a
 * request is in flight Pump only waits for it and then calls Finish; otherwise it calls Send once
 * rows may be waiting and the back-off has run out. Send remembers the row ids of its batch so
 * that Finish can remove exactly those. dirty_ stays set through both success and failure, so
 * sending goes on until Send finds the journal empty or cannot proceed.
 */
#include "platform/services/AttributionCollector.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/services/ServiceSettings.h"
#include "platform/web/WebRequest.h"

namespace Engine {

namespace {

double Now() { return Runtime::Get().RealNow(); }

std::string Seconds(double s) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2g", s);
    return text;
}

}  // namespace

AttributionCollector::AttributionCollector() {
    delay_ = ServiceSettings::Get().collectorRetrySeconds;
    hook_ = Runtime::Get().AddFrameHook(FramePhase::Pump, [this] { Pump(); });
}

AttributionCollector::~AttributionCollector() {
    // The hook captures this, so it has to go before the object does.
    Runtime::Get().RemoveFrameHook(hook_);
    // A batch in flight stays in the journal and goes out again on the next run.
    if (inFlight_) inFlight_->Abort();
}

double AttributionCollector::backoffRemaining() const { return std::max(0.0, nextAttempt_ - Now()); }

void AttributionCollector::Pump() {
    if (inFlight_) {
        if (inFlight_->IsDone()) Finish();
        // Returns even after Finish, so the next batch starts on a later step at the earliest.
        return;
    }
    if (dirty_ && Now() >= nextAttempt_) Send();
}

void AttributionCollector::Send() {
    const auto& settings = ServiceSettings::Get();
    if (settings.collectorUrl.empty()) {
        if (!warnedNoUrl_) Log::Error("attribution collector: no collector URL is set; events stay in the journal");
        warnedNoUrl_ = true;
        // Clearing dirty_ stops the attempts until the next Wake, which reads the settings again
        // and so picks up a URL set in the meantime. The error is logged only once.
        dirty_ = false;
        return;
    }
    auto rows = ServiceJournal::Get().Events(std::max(1, settings.collectorBatchSize));
    if (!rows) {
        Log::Error("attribution collector: " + rows.error());
        dirty_ = false;
        return;
    }
    if (rows.value().empty()) {
        dirty_ = false;
        return;
    }
    inFlightIds_.clear();
    // These are the journal's own row ids, used for removal; the collector is sent each event's
    // uid instead.
    for (const auto& e : rows.value()) inFlightIds_.push_back(e.id);
    inFlight_ = WebRequest::Post(settings.collectorUrl, BatchJson(rows.value()), "application/json");
    inFlight_->SetTimeout(settings.collectorTimeoutSeconds);
    inFlight_->SendWebRequest();
}

void AttributionCollector::Finish() {
    // The local pointer keeps the request alive while its outcome is read, and the empty member
    // lets the next Pump start another attempt.
    std::shared_ptr<WebRequest> request = std::move(inFlight_);
    inFlight_.reset();
    const long status = request->responseCode();
    const bool accepted = request->result() == WebRequestResult::Success && status >= 200 && status < 300;
    const auto& settings = ServiceSettings::Get();
    if (accepted) {
        // Forgotten at once: from here on nothing of this batch is sent again.
        Tovela::Status removed = ServiceJournal::Get().RemoveEvents(inFlightIds_);
        if (!removed) Log::Error("attribution collector: delivered events stay queued: " + removed.error());
        delivered_ += static_cast<int64_t>(inFlightIds_.size());
        delay_ = settings.collectorRetrySeconds;
        nextAttempt_ = 0;
        dirty_ = true;  // there may be more
        return;
    }
    ++failures_;
    // Uses the delay as it stands; it is doubled only afterwards, for the failure after this one.
    nextAttempt_ = Now() + delay_;
    // The collector's URL may carry a key, so the line names only what went wrong.
    std::string why = request->result() == WebRequestResult::ConnectionError
                          ? std::string("no complete answer")
                          : "HTTP " + std::to_string(status);
    Log::Warning("attribution collector: " + std::to_string(inFlightIds_.size()) + " events not delivered (" + why +
                 "); retrying in " + Seconds(delay_) + " s");
    // With a retry of 5 s and a maximum of 60 s, failures in a row wait 5, 10, 20, 40, 60 and then
    // 60 s again. The inner max lifts a delay that is zero or below the current setting.
    delay_ = std::min(settings.collectorMaxRetrySeconds, std::max(delay_ * 2, settings.collectorRetrySeconds));
}

std::string AttributionCollector::BatchJson(const std::vector<JournalEvent>& events) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    // Passes the length explicitly, so a string with an embedded zero byte is written whole.
    auto str = [&w](const std::string& s) { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); };
    w.StartObject();
    w.Key("app_id");
    str(Application::identifier());
    w.Key("events");
    w.StartArray();
    for (const auto& e : events) {
        w.StartObject();
        w.Key("id");
        str(e.uid);
        w.Key("time");
        w.Double(e.time);
        w.Key("service");
        str(e.service);
        w.Key("kind");
        str(e.kind);
        w.Key("event");
        str(e.event);
        // JSON has no NaN or infinity; such an amount travels as no revenue.
        if (e.revenue && std::isfinite(*e.revenue)) {
            w.Key("revenue");
            w.Double(*e.revenue);
            w.Key("currency");
            str(e.currency);
        }
        w.Key("parameters");
        w.StartObject();
        // Pairs are written in their given order, and a key that occurs twice is written twice.
        for (const auto& [key, value] : e.parameters) {
            w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            str(value);
        }
        w.EndObject();
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace Engine
