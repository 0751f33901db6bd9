// One HTTP(S) request or local file read, in the engine's style: create it, send it, await it.
//
//   Engine::Task Fetch(std::string url) {
//       auto req = Engine::WebRequest::Get(url);
//       req->SetTimeout(10);
//       co_await req->SendWebRequest();          // resumes in the frame it is done
//       if (req->isNetworkError() || req->isHttpError()) Log::Warning(req->error());
//       else Use(req->text());
//   }
//
// Transfers run over one libcurl multi handle that the frame loop pumps once per frame (Pump
// phase); nothing here blocks the frame. See WebTransfers.h for the cap on transfers in flight,
// the queue in front of it, and the settings shared by all requests.
//
// A URL with a scheme is fetched over http or https (TLS verified, redirects followed within
// http and https only). A "file://" URL, or a plain path without a scheme (the package data
// directory is read this way), is read from disk at once when sent: such a request is already
// done when `SendWebRequest` returns, so awaiting it costs no frame.
//
// Results: `Success` is a complete answer with a status below 400; `ProtocolError` a complete
// answer with 400 or more (its body is kept, for the message it may carry); `ConnectionError`
// is every case in which no complete answer arrived: refused or failed connection, name
// resolution, time-out, a stalled transfer, a body cut short, a missing local file, a response
// file that could not be written, or an abort. `error()` is a readable text for both failures.
//
// Lifetime: whoever holds the shared pointer owns the request. When the last holder lets go (a
// frame task ends or is abandoned), a request still in flight is aborted and everything it
// holds (its curl handle, its partial file) is released.
//
// Not for: uploads of files, multipart forms, cookies, or use from other threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Engine {

class WebForm;
class WebTransfers;

enum class WebRequestResult {
    InProgress,       // not sent yet, waiting in the queue, or transferring
    Success,          // complete answer, status below 400
    ConnectionError,  // no complete answer (see the file comment)
    ProtocolError,    // complete answer, status 400 or more
};

class WebRequest : public std::enable_shared_from_this<WebRequest> {
    struct Private {};

public:
    static std::shared_ptr<WebRequest> Get(std::string url);
    // A POST whose body is exactly `body`, sent with the given Content-Type.
    static std::shared_ptr<WebRequest> Post(std::string url, std::string body,
                                            std::string contentType = "application/octet-stream");
    // A POST of the form's url-encoded fields, with the form's Content-Type.
    static std::shared_ptr<WebRequest> Post(std::string url, const WebForm& form);

    WebRequest(Private, std::string method, std::string url);
    ~WebRequest();
    // One request is one transfer; a copy would own the same curl handle twice.
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    // --- set before SendWebRequest ---

    // Sets a request header, replacing one of the same name (compared without case).
    void SetRequestHeader(std::string name, std::string value);
    std::string GetRequestHeader(std::string_view name) const;
    // Whole seconds from the moment the transfer starts (not from when it was queued); 0 = none.
    void SetTimeout(int seconds);
    int timeout() const { return timeout_; }
    // Streams the response body into `path` instead of memory: it is written to a temporary file
    // beside it and renamed over `path` only when the answer is complete and successful, so a
    // failed download never leaves a truncated file under the real name. Missing folders are
    // created. Bodies of HTTP error answers stay in memory.
    void SetDownloadFile(std::string path);
    const std::string& downloadFile() const { return downloadFile_; }
    // Hands the body of a successful answer (status below 400) to `sink` piece by piece instead
    // of keeping it (bodies of HTTP error answers stay in memory). `answerStart` is true on the
    // first piece of each answer: the answer's status and headers are complete by then, and a
    // new answer (after a redirect) means what the sink received before belongs to no answer.
    // A false return ends the request as a ConnectionError. An empty body calls it never.
    // Replaces SetDownloadFile.
    using BodySink = std::function<bool(std::string_view piece, bool answerStart)>;
    void SetBodySink(BodySink sink);

    // Starts the request: it is handed to the transfer layer (or queued behind the cap), or read
    // from disk at once for a local URL. Returns this request so it can be awaited directly.
    std::shared_ptr<WebRequest> SendWebRequest();
    // Ends the request now as a ConnectionError "Request aborted". Does nothing once done.
    void Abort();

    // --- state ---

    bool IsDone() const { return result_ != WebRequestResult::InProgress; }
    bool isDone() const { return IsDone(); }
    bool isSent() const { return sent_; }
    WebRequestResult result() const { return result_; }
    bool isNetworkError() const { return result_ == WebRequestResult::ConnectionError; }
    bool isHttpError() const { return result_ == WebRequestResult::ProtocolError; }
    // Empty on success; otherwise "HTTP/1.1 404 Not Found", "Request timeout (...)", ...
    const std::string& error() const { return error_; }
    // The final answer's status (after redirects); 200 for a local file read; 0 without answer.
    long responseCode() const { return responseCode_; }
    // Fraction of the body received, 0 to 1; 0 while queued or when the length is unknown
    // until the end; 1 once done.
    float downloadProgress() const;
    uint64_t downloadedBytes() const { return received_; }
    // The response body (empty when streamed into a file, unless it was an HTTP error answer).
    const std::vector<uint8_t>& data() const { return body_; }
    std::vector<uint8_t> TakeData() { return std::move(body_); }
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    // A header of the final answer, compared without case; "" when absent.
    std::string GetResponseHeader(std::string_view name) const;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

private:
    friend class WebTransfers;

    void ReadLocalFile(const std::string& path);
    void Finish(WebRequestResult result, std::string error);
    void BeginResponse(long status, std::string statusLine);
    void AddResponseHeader(std::string name, std::string value);
    bool AppendBody(const char* data, size_t size);
    bool CommitDownloadFile();
    void DiscardDownloadFile();

    std::string method_;
    std::string url_;
    std::string localPath_;  // set for file URLs and plain paths: read from disk, not curl
    std::vector<std::pair<std::string, std::string>> requestHeaders_;
    std::string requestBody_;
    int timeout_ = 0;
    std::string downloadFile_;
    BodySink sink_;
    bool sinkStarted_ = false;  // the current answer's first piece went to the sink

    bool sent_ = false;
    WebRequestResult result_ = WebRequestResult::InProgress;
    std::string error_;
    long responseCode_ = 0;
    std::string statusLine_;
    std::vector<std::pair<std::string, std::string>> responseHeaders_;
    int64_t expected_ = -1;  // Content-Length of the answer being received; -1 unknown
    uint64_t received_ = 0;
    std::vector<uint8_t> body_;

    std::string partFile_;  // the temporary file being written, when streaming to a file
    std::FILE* part_ = nullptr;
    std::string writeError_;

    // curl state while handed to the transfer layer (owned by WebTransfers).
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    std::unique_ptr<char[]> curlError_;
    bool queued_ = false;
};

}  // namespace Engine
