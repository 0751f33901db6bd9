/*
 * Runs web requests over one shared curl multi handle. `Enqueue` puts a request in a first-in,
 * first-out queue, and `StartQueued` moves it to a curl handle in `active_` while fewer than
 * `maxConcurrent` are running. `Pump`, hooked into the frame loop, lets curl work, and the static
 * callbacks pass headers and body to the request. `Complete` then takes the handle back and sets
 * the result. Requests are held by raw pointer, so they must be cancelled before they are
 * destroyed.
 */
#include "platform/web/WebTransfers.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/engine/Runtime.h"
#include "platform/web/WebRequest.h"

namespace Engine {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

// Compares no more than the prefix's length, so the view needs no terminating zero.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

// Readable text for a transfer that ended without a complete answer: a stable summary first,
// then curl's own detail, which names the host, the port or the byte counts involved.
std::string Describe(CURLcode code, const char* detail, const std::string& writeError) {
    const char* summary = nullptr;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: summary = "Request timeout"; break;
        case CURLE_COULDNT_RESOLVE_HOST: summary = "Cannot resolve destination host"; break;
        case CURLE_COULDNT_RESOLVE_PROXY: summary = "Cannot resolve proxy"; break;
        case CURLE_COULDNT_CONNECT: summary = "Cannot connect to destination host"; break;
        case CURLE_URL_MALFORMAT: summary = "Malformed URL"; break;
        case CURLE_UNSUPPORTED_PROTOCOL: summary = "Unsupported protocol"; break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CIPHER: summary = "Unable to complete SSL connection"; break;
        case CURLE_GOT_NOTHING: summary = "Received no data in response"; break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: summary = "Failed to receive data"; break;
        case CURLE_SEND_ERROR: summary = "Failed to send data"; break;
        case CURLE_TOO_MANY_REDIRECTS: summary = "Redirect limit exceeded"; break;
        case CURLE_OUT_OF_MEMORY: summary = "Out of memory"; break;
        case CURLE_WRITE_ERROR:
            // Curl knows only that a callback refused data, so the request's own `writeError_`
            // supplies the cause and curl's detail is left out.
            return "Failed to write the response (" + (writeError.empty() ? std::string("write error") : writeError) + ")";
        default: summary = curl_easy_strerror(code); break;
    }
    std::string text = summary;
    // The buffer is empty when curl had nothing to add, and the summary then stands alone without
    // brackets.
    if (detail && *detail) {
        text += " (";
        text += Trim(detail);
        text += ")";
    }
    return text;
}

}  // namespace

WebTransfers& WebTransfers::Get() {
    // Never destroyed: requests released during static destruction must still find it.
    static WebTransfers* instance = new WebTransfers();
    return *instance;
}

WebTransfers::WebTransfers() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, static_cast<long>(CURLPIPE_MULTIPLEX));
    SetSettings(settings_);
    // The instance is looked up when the hook runs, in each frame's Pump phase, so the hook needs
    // no captured pointer.
    Runtime::Get().AddFrameHook(FramePhase::Pump, [] { WebTransfers::Get().Pump(); });
}

void WebTransfers::SetSettings(const WebSettings& settings) {
    settings_ = settings;
    // At least one slot is kept, since a cap of 0 would leave the queue waiting forever. The
    // connection cache follows from it: a cap of 1 gives 32, a cap of 20 gives 40.
    settings_.maxConcurrent = std::max(1, settings_.maxConcurrent);
    // Room for every slot's connection plus spares, so a full cap never evicts live ones.
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(std::max(32, settings_.maxConcurrent * 2)));
    // A raised cap takes effect at once. A lowered one stops no running transfer; it only holds
    // back new ones until enough have ended.
    StartQueued();
}

void WebTransfers::Enqueue(WebRequest* request) {
    request->queued_ = true;
    queue_.push_back(request);
    StartQueued();
}

// Detaches a request in either state, queued or running, without setting a result; that is left to
// the caller. A slot freed here is refilled by the next `StartQueued`, not by this method.
void WebTransfers::Cancel(WebRequest* request) {
    if (request->queued_) {
        queue_.erase(std::remove(queue_.begin(), queue_.end(), request), queue_.end());
        request->queued_ = false;
    }
    if (request->easy_) {
        // The handle leaves the multi handle before `Release` resets it or returns it to the pool,
        // because curl must not be driving a handle that is being reused.
        curl_multi_remove_handle(multi_, request->easy_);
        active_.erase(request->easy_);
        Release(request);
    }
}

// A request that fails to start never enters `active_`, so it uses no slot and the loop goes on to
// the next one.
void WebTransfers::StartQueued() {
    while (!queue_.empty() && active_.size() < static_cast<size_t>(settings_.maxConcurrent)) {
        WebRequest* request = queue_.front();
        queue_.pop_front();
        request->queued_ = false;
        Start(request);
    }
}

// Pooled handles were reset in `Release`, so `Start` sets every option it relies on again for each
// request.
CURL* WebTransfers::TakeEasyHandle() {
    if (idleHandles_.empty()) return curl_easy_init();
    CURL* easy = idleHandles_.back();
    idleHandles_.pop_back();
    return easy;
}

bool WebTransfers::Start(WebRequest* r) {
    CURL* e = TakeEasyHandle();
    if (!e) {
        r->Finish(WebRequestResult::ConnectionError, "Out of memory");
        return false;
    }
    r->easy_ = e;
    r->curlError_ = std::make_unique<char[]>(CURL_ERROR_SIZE);
    // An empty string marks "no detail" for `Describe`, since curl fills the buffer only when it
    // has an error to explain.
    r->curlError_[0] = '\0';

    curl_easy_setopt(e, CURLOPT_URL, r->url_.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, r);
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, r->curlError_.get());
    // Only the web: file URLs are read by WebRequest itself, and a redirect must never turn a
    // remote answer into a read of a local file or another protocol.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // `CURLOPT_PROTOCOLS_STR` covers the first URL and this one the targets of redirects.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(settings_.maxRedirects));
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    // Over TLS, wait for the first connection to tell whether it multiplexes rather than
    // opening one connection per request. Plain http is HTTP/1.1 here, so waiting would only
    // serialise the requests behind the first.
    if (StartsWithNoCase(r->url_, "https:")) curl_easy_setopt(e, CURLOPT_PIPEWAIT, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caInfo.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, settings_.caInfo.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(settings_.connectTimeoutSeconds));
    // Curl counts from the start of the transfer, so time spent in the queue does not use up the
    // request's limit.
    if (r->timeout_ > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(r->timeout_));
    // Ends a transfer that stays below the given rate for this many seconds. Curl reports that as
    // a time-out, so it reads "Request timeout" like the overall limit. Zero turns the check off.
    if (settings_.lowSpeedSeconds > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, settings_.lowSpeedBytesPerSecond);
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, settings_.lowSpeedSeconds);
    }
    curl_easy_setopt(e, CURLOPT_USERAGENT, settings_.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 64L * 1024);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &WebTransfers::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WebTransfers::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r);

    curl_slist* headers = nullptr;
    for (const auto& [name, value] : r->requestHeaders_) {
        std::string line = name + ": " + value;
        // Curl copies the text into the list, so `line` may go out of scope here.
        headers = curl_slist_append(headers, line.c_str());
    }
    if (r->method_ == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // An explicit size lets the body contain zero bytes; without it curl would measure the
        // body as a C string.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->requestBody_.size()));
        // Curl keeps this pointer and makes no copy, so `requestBody_` must not change or go away
        // until the handle is released.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r->requestBody_.data());
        // No "Expect: 100-continue" round trip before larger bodies.
        headers = curl_slist_append(headers, "Expect:");
    }
    // Curl does not copy the header list either; the request holds it until `Release` frees it.
    r->headerList_ = headers;
    if (headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);

    if (curl_multi_add_handle(multi_, e) != CURLM_OK) {
        // The handle was never added to the multi handle or to `active_`, so releasing it is all
        // the cleanup needed before the failure is recorded.
        Release(r);
        r->Finish(WebRequestResult::ConnectionError, "Out of memory");
        return false;
    }
    // Entered only once curl has accepted the handle, so the size of `active_` is the number of
    // slots in use.
    active_[e] = r;
    return true;
}

// Expects a handle that is no longer in the multi handle. It frees the header list and returns the
// handle, but leaves the request's result and `curlError_` alone.
void WebTransfers::Release(WebRequest* request) {
    CURL* e = request->easy_;
    if (!e) return;
    curl_slist_free_all(static_cast<curl_slist*>(request->headerList_));
    request->headerList_ = nullptr;
    request->easy_ = nullptr;
    // A reset handle keeps nothing of the request; pooled handles save an allocation per request.
    curl_easy_reset(e);
    // Up to 64 idle handles are kept for reuse; further ones are destroyed.
    if (idleHandles_.size() < 64) {
        idleHandles_.push_back(e);
    } else {
        curl_easy_cleanup(e);
    }
}

void WebTransfers::Pump() {
    // `pumping_` turns a nested call, made while a callback is running, into a no-op, so
    // `curl_multi_perform` is not entered twice.
    if (pumping_ || (active_.empty() && queue_.empty())) return;
    pumping_ = true;
    // The second round runs only if something finished and requests are still waiting. Slots freed
    // in that round wait for a later call.
    for (int round = 0; round < 2; ++round) {
        StartQueued();
        int running = 0;
        curl_multi_perform(multi_, &running);
        bool finished = false;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Handle and result are copied first, because the message `msg` points to is no longer
            // valid once `Complete` removes the handle.
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;
            Complete(easy, code);
            finished = true;
        }
        // Freed slots are refilled and kicked off in the same frame.
        if (!finished || queue_.empty()) break;
    }
    pumping_ = false;
}

void WebTransfers::Complete(CURL* easy, int codeValue) {
    auto it = active_.find(easy);
    if (it == active_.end()) return;
    WebRequest* r = it->second;
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    CURLcode code = static_cast<CURLcode>(codeValue);

    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // A transfer that got no answer reports 0, which must not overwrite a status already taken
    // from a status line.
    if (status > 0) r->responseCode_ = status;
    std::string detail = r->curlError_ ? r->curlError_.get() : "";
    // Status and error text are read before this point, since `Release` resets the handle and may
    // pool it for another request.
    Release(r);
    r->curlError_.reset();

    // Tested before the status, so an error page that was cut short counts as a connection error
    // and not as a complete 4xx answer.
    if (code != CURLE_OK) {
        r->Finish(WebRequestResult::ConnectionError, Describe(code, detail.c_str(), r->writeError_));
        return;
    }
    if (r->responseCode_ >= 400) {
        std::string line = r->statusLine_.empty() ? "HTTP error " + std::to_string(r->responseCode_) : r->statusLine_;
        r->Finish(WebRequestResult::ProtocolError, line);
        return;
    }
    // The part file is renamed before success is announced, so a caller that sees `Success` finds
    // the file under its real name.
    if (!r->downloadFile_.empty() && !r->CommitDownloadFile()) {
        r->Finish(WebRequestResult::ConnectionError, "Failed to write the response (" + r->writeError_ + ")");
        return;
    }
    r->Finish(WebRequestResult::Success, "");
}

// Blocks until curl sees activity or the time is up, and returns at once when nothing is running.
// It moves no data itself; that is left to `Pump`.
void WebTransfers::WaitForActivity(int maxMilliseconds) {
    if (active_.empty()) return;
    curl_multi_poll(multi_, nullptr, 0, maxMilliseconds, nullptr);
}

size_t WebTransfers::OnHeader(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    size_t n = size * count;
    std::string_view line = Trim(std::string_view(data, n));
    if (StartsWithNoCase(line, "HTTP/")) {
        long status = 0;
        size_t space = line.find(' ');
        // "HTTP/1.1 404 Not Found" has its first space at 8, and parsing from 9 stops after 404.
        // The reason text may be missing, as in "HTTP/2 200".
        if (space != std::string_view::npos) status = std::strtol(std::string(line.substr(space + 1)).c_str(), nullptr, 10);
        r->BeginResponse(status, std::string(line));
        return n;
    }
    size_t colon = line.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        r->AddResponseHeader(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
    // Lines without a name, such as the blank line that ends the headers, are accepted too; any
    // count other than `n` would make curl abort the transfer.
    return n;
}

size_t WebTransfers::OnBody(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<WebRequest*>(user);
    size_t n = size * count;
    // Returning 0 for a non-empty piece makes curl stop with `CURLE_WRITE_ERROR`, which `Describe`
    // turns into the text in `writeError_`.
    return r->AppendBody(data, n) ? n : 0;
}

}  // namespace Engine
