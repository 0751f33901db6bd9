/*
 * Carries one request from its construction to a single final result. `SendWebRequest` reads a
 * plain path or file URL from disk before it returns, and hands other URLs to `WebTransfers`,
 * which calls back into the same private methods. Either way `BeginResponse` opens the answer,
 * `AppendBody` takes its bytes and `Finish` fixes the result. The body goes to memory, to a sink
 * or to a temporary part file. A part file must pass through `CommitDownloadFile` before a
 * successful `Finish`, while a failed `Finish` deletes it.
 */
#include "platform/web/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/web/WebForm.h"
#include "platform/web/WebTransfers.h"

namespace Engine {

namespace {

namespace fs = std::filesystem;

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Length of "scheme://" at the start of `url`, 0 when it has none.
size_t SchemeLength(std::string_view url) {
    size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return 0;
    for (size_t i = 0; i < colon; ++i) {
        char c = url[i];
        bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
                  (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok) return 0;
    }
    return colon + 3;
}

// Decodes %XX and copies a malformed escape through unchanged: "%41%4" becomes "A%4". A "+" stays
// a plus, unlike in form encoding.
std::string PercentDecode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The disk path a local URL names, or "" with `error` set when it names none.
std::string LocalPathOf(std::string_view url, std::string& error) {
    size_t scheme = SchemeLength(url);
    if (scheme == 0) return std::string(url);  // a plain path
    std::string_view rest = url.substr(scheme);
    size_t end = rest.find_first_of("?#");
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    size_t slash = rest.find('/');
    std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !SameName(host, "localhost")) {
        error = "Malformed URL (a file URL names a remote host: " + std::string(host) + ")";
        return {};
    }
    if (slash == std::string_view::npos) {
        error = "Malformed URL (a file URL without a path)";
        return {};
    }
    return PercentDecode(rest.substr(slash));
}

// Process id and serial keep simultaneous downloads of one target apart. The name only extends the
// target's, so both lie in the same folder and the final rename stays within one file system.
std::string NextPartName(const std::string& target) {
    static std::atomic<unsigned> serial{0};
    return target + ".part-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
}

}  // namespace

// `make_shared` needs a public constructor; the `Private` tag keeps outside code from calling it,
// so requests are made through the factories and `shared_from_this` has an owner to refer to.
std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
    return std::make_shared<WebRequest>(Private{}, "GET", std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body, std::string contentType) {
    auto req = std::make_shared<WebRequest>(Private{}, "POST", std::move(url));
    req->requestBody_ = std::move(body);
    // With an empty type no header is set here, and libcurl's own default for a POST applies.
    if (!contentType.empty()) req->SetRequestHeader("Content-Type", std::move(contentType));
    return req;
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, const WebForm& form) {
    return Post(std::move(url), form.data(), WebForm::contentType);
}

WebRequest::WebRequest(Private, std::string method, std::string url) : method_(std::move(method)) {
    size_t scheme = SchemeLength(url);
    bool isFile = scheme == 7 && SameName(std::string_view(url).substr(0, 4), "file");
    if (scheme == 0 && !url.empty()) {
        // A plain path: remember it as a file URL, and read it as the path it is.
        std::error_code ec;
        fs::path abs = fs::absolute(url, ec);
        localPath_ = ec ? url : abs.lexically_normal().string();
        url_ = "file://" + localPath_;
        return;
    }
    url_ = std::move(url);
    // The scheme stays in `localPath_`, which is how `SendWebRequest` tells a URL that needs
    // decoding from a plain path, where "%20" is part of the name.
    if (isFile) localPath_ = url_;  // decoded when sent
}

WebRequest::~WebRequest() {
    // The transfer layer holds raw pointers to requests, so this one must leave its queue and
    // active map before the memory goes. The test also spares local reads from creating the
    // transfer layer.
    if (queued_ || easy_) WebTransfers::Get().Cancel(this);
    DiscardDownloadFile();
}

void WebRequest::SetRequestHeader(std::string name, std::string value) {
    assert(!sent_ && "headers are set before SendWebRequest");
    for (auto& [n, v] : requestHeaders_) {
        if (SameName(n, name)) {
            v = std::move(value);
            return;
        }
    }
    requestHeaders_.emplace_back(std::move(name), std::move(value));
}

std::string WebRequest::GetRequestHeader(std::string_view name) const {
    for (const auto& [n, v] : requestHeaders_) {
        if (SameName(n, name)) return v;
    }
    return {};
}

void WebRequest::SetTimeout(int seconds) {
    assert(!sent_ && "the time-out is set before SendWebRequest");
    timeout_ = seconds < 0 ? 0 : seconds;
}

void WebRequest::SetDownloadFile(std::string path) {
    assert(!sent_ && "the download file is set before SendWebRequest");
    downloadFile_ = std::move(path);
    // Only one destination is kept: this setter and `SetBodySink` each clear the other's, so the
    // later call wins.
    sink_ = nullptr;
}

void WebRequest::SetBodySink(BodySink sink) {
    assert(!sent_ && "the body sink is set before SendWebRequest");
    sink_ = std::move(sink);
    downloadFile_.clear();
}

std::shared_ptr<WebRequest> WebRequest::SendWebRequest() {
    assert(!sent_ && "a request is sent once");
    sent_ = true;
    if (url_.empty()) {
        Finish(WebRequestResult::ConnectionError, "Malformed URL (empty)");
    } else if (!localPath_.empty()) {
        std::string error;
        // File URLs are parsed only now, so a malformed one shows up as a failed result, like
        // other errors, and not during construction.
        std::string path = SchemeLength(localPath_) ? LocalPathOf(localPath_, error) : localPath_;
        if (path.empty()) {
            Finish(WebRequestResult::ConnectionError, error);
        } else {
            ReadLocalFile(path);
        }
    } else {
        WebTransfers::Get().Enqueue(this);
    }
    return shared_from_this();
}

void WebRequest::Abort() {
    if (IsDone()) return;
    // Cancelling comes first, so curl can no longer deliver bytes when `Finish` closes and deletes
    // the part file.
    if (queued_ || easy_) WebTransfers::Get().Cancel(this);
    Finish(WebRequestResult::ConnectionError, "Request aborted");
}

float WebRequest::downloadProgress() const {
    if (IsDone()) return 1.f;
    if (expected_ <= 0) return 0.f;
    // 50 of 200 expected bytes give 0.25. The clamp below covers an answer that delivers more than
    // it announced.
    double f = static_cast<double>(received_) / static_cast<double>(expected_);
    return f >= 1.0 ? 1.f : static_cast<float>(f);
}

std::string WebRequest::GetResponseHeader(std::string_view name) const {
    for (const auto& [n, v] : responseHeaders_) {
        if (SameName(n, name)) return v;
    }
    return {};
}

void WebRequest::ReadLocalFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // Saved at once, since building the message strings may change `errno`. `st` starts
        // zeroed, so after a failed `stat` the folder test is false and the system's error text is
        // used.
        int err = errno;
        std::string why = S_ISDIR(st.st_mode) ? "it is a folder" : std::strerror(err);
        Finish(WebRequestResult::ConnectionError, "Cannot read local file " + path + " (" + why + ")");
        return;
    }
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        Finish(WebRequestResult::ConnectionError,
               "Cannot read local file " + path + " (" + std::strerror(errno) + ")");
        return;
    }
    // Status 200 makes `AppendBody` treat the file as a successful answer, so a sink or download
    // file receives it just as it would a web body.
    BeginResponse(200, "");
    expected_ = static_cast<int64_t>(st.st_size);
    if (downloadFile_.empty()) body_.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    bool ok = true;
    size_t n;
    while (ok && (n = std::fread(buf, 1, sizeof buf, in)) > 0) ok = AppendBody(buf, n);
    // The error flag belongs to the stream and has to be read before `fclose`.
    bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed) {
        Finish(WebRequestResult::ConnectionError, "Cannot read local file " + path);
    } else if (!ok || (!downloadFile_.empty() && !CommitDownloadFile())) {
        Finish(WebRequestResult::ConnectionError, "Failed to write the response (" + writeError_ + ")");
    } else {
        Finish(WebRequestResult::Success, "");
    }
}

void WebRequest::Finish(WebRequestResult result, std::string error) {
    // The first result stands; later calls change neither the result nor the error text.
    if (IsDone()) return;
    if (result != WebRequestResult::Success) DiscardDownloadFile();
    result_ = result;
    error_ = std::move(error);
}

void WebRequest::BeginResponse(long status, std::string statusLine) {
    // A new status line (after a redirect or an interim 100) starts the answer over.
    responseCode_ = status;
    statusLine_ = std::move(statusLine);
    responseHeaders_.clear();
    expected_ = -1;
    received_ = 0;
    body_.clear();
    // The next piece is then announced to the sink as the start of a new answer.
    sinkStarted_ = false;
    if (part_) {
        // Buffered bytes are flushed before truncating; otherwise a later flush would write the
        // old answer's tail into the emptied file. The stream stays open and is reused for the new
        // answer.
        std::fflush(part_);
        if (ftruncate(fileno(part_), 0) != 0) writeError_ = std::strerror(errno);
        std::rewind(part_);
    }
}

void WebRequest::AddResponseHeader(std::string name, std::string value) {
    if (SameName(name, "Content-Length")) {
        char* end = nullptr;
        long long n = std::strtoll(value.c_str(), &end, 10);
        // Text without a number, or a negative one, leaves the expected length as it was. The
        // header itself is stored in either case.
        if (end != value.c_str() && n >= 0) expected_ = n;
    }
    responseHeaders_.emplace_back(std::move(name), std::move(value));
}

// Returns false when the bytes could not be delivered, with the reason in `writeError_`; both the
// disk loop and curl's body callback stop on that.
bool WebRequest::AppendBody(const char* data, size_t size) {
    received_ += size;
    if (sink_ && responseCode_ < 400) {
        if (size == 0) return true;
        const bool start = !sinkStarted_;
        sinkStarted_ = true;
        if (sink_(std::string_view(data, size), start)) return true;
        writeError_ = "the receiver refused the body";
        return false;
    }
    if (downloadFile_.empty() || responseCode_ >= 400) {
        // Reserves only ahead of an answer's first bytes, and at most 67,108,864 of them; a longer
        // body grows the vector as it arrives.
        if (body_.empty() && expected_ > 0) {
            // Trust a Content-Length only so far: a lying header must not reserve gigabytes.
            body_.reserve(static_cast<size_t>(std::min<int64_t>(expected_, int64_t{64} << 20)));
        }
        body_.insert(body_.end(), data, data + size);
        return true;
    }
    // The file is opened on the first piece, so a request that fails before any body arrives
    // creates neither folders nor files. A folder error is not examined here, because `fopen` then
    // fails and reports it.
    if (!part_) {
        std::error_code ec;
        fs::path parent = fs::path(downloadFile_).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        partFile_ = NextPartName(downloadFile_);
        part_ = std::fopen(partFile_.c_str(), "wb");
        if (!part_) {
            writeError_ = partFile_ + ": " + std::strerror(errno);
            // Nothing was created, so the name is cleared to leave `DiscardDownloadFile` nothing
            // to delete.
            partFile_.clear();
            return false;
        }
    }
    if (std::fwrite(data, 1, size, part_) != size) {
        writeError_ = partFile_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool WebRequest::CommitDownloadFile() {
    if (!part_ && !AppendBody(nullptr, 0)) return false;  // an empty body still makes a file
    bool ok = std::fflush(part_) == 0;
    if (!ok) writeError_ = partFile_ + ": " + std::strerror(errno);
    // Closing can report a write failure of its own, so it is checked too; an earlier flush error
    // keeps its message.
    if (std::fclose(part_) != 0 && ok) {
        writeError_ = partFile_ + ": " + std::strerror(errno);
        ok = false;
    }
    // `fclose` ends the stream even when it fails, so the pointer is dropped in both cases and
    // cannot be closed again.
    part_ = nullptr;
    // The rename replaces an existing target in one step, so readers see either the old file or
    // the complete new one.
    if (ok && std::rename(partFile_.c_str(), downloadFile_.c_str()) != 0) {
        writeError_ = downloadFile_ + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(partFile_.c_str());
    partFile_.clear();
    return ok;
}

// Does nothing when no part file exists or it was already committed, so `Finish` and the
// destructor can both call it.
void WebRequest::DiscardDownloadFile() {
    if (part_) {
        std::fclose(part_);
        part_ = nullptr;
    }
    if (!partFile_.empty()) {
        std::remove(partFile_.c_str());
        partFile_.clear();
    }
}

}  // namespace Engine
