// The transfer layer under WebRequest: one libcurl multi handle, pumped once per frame.
//
// It owns the connection cache (connections are kept and reused, HTTP/2 streams multiplexed on
// one connection where the server offers it), the settings shared by all requests, and the
// queue in front of curl. At most `maxConcurrent` transfers are handed to curl at a time; the
// rest wait here, in order, reporting progress 0. The queue is ours rather than curl's own
// pending list because curl starts a transfer's time-out when the handle is added: a request
// waiting inside curl could time out before its first byte was ever asked for.
//
// The frame loop calls `Pump` in its Pump phase (registered on first use); it never blocks.
// Headless tools and benchmarks that have nothing else to do between frames may call
// `WaitForActivity` to sleep until a socket is ready instead of spinning.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

typedef void CURLM;
typedef void CURL;

namespace Engine {

class WebRequest;

struct WebSettings {
    // Transfers in flight at once; the rest wait queued. At least 1.
    int maxConcurrent = 16;
    // Seconds to establish a connection (TCP and TLS), also for requests without a time-out.
    int connectTimeoutSeconds = 30;
    // A transfer slower than `lowSpeedBytesPerSecond` for `lowSpeedSeconds` in a row is ended as
    // stalled, so a server that stops sending cannot hold a request without a time-out forever.
    // 0 seconds disables the check.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 30;
    // PEM file of trusted certificate authorities; "" = the system's store. Peers are always
    // verified: there is deliberately no switch to turn verification off.
    std::string caInfo;
    std::string userAgent = "Tovela/1.0";
    int maxRedirects = 10;
};

class WebTransfers {
public:
    static WebTransfers& Get();

    const WebSettings& settings() const { return settings_; }
    // Applies to transfers started from now on; a larger cap starts queued requests at once.
    void SetSettings(const WebSettings& settings);

    // Starts queued transfers into free slots, drives curl, and finishes completed requests.
    void Pump();
    // Sleeps until a transfer has something to do or `maxMilliseconds` pass; returns at once
    // when nothing is in flight. Not for the frame loop.
    void WaitForActivity(int maxMilliseconds);

    size_t activeCount() const { return active_.size(); }
    size_t queuedCount() const { return queue_.size(); }

    // --- used by WebRequest ---
    void Enqueue(WebRequest* request);
    // Takes a request out of the queue or out of curl (its transfer state is released).
    void Cancel(WebRequest* request);

private:
    WebTransfers();
    void StartQueued();
    bool Start(WebRequest* request);
    void Complete(CURL* easy, int code);
    void Release(WebRequest* request);
    CURL* TakeEasyHandle();
    static size_t OnHeader(char* data, size_t size, size_t count, void* request);
    static size_t OnBody(char* data, size_t size, size_t count, void* request);

    WebSettings settings_;
    CURLM* multi_ = nullptr;
    std::deque<WebRequest*> queue_;
    std::unordered_map<CURL*, WebRequest*> active_;
    std::vector<CURL*> idleHandles_;  // reset handles kept for reuse
    bool pumping_ = false;
};

}  // namespace Engine
