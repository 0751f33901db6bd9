/*
 * Runs a Python script as a child process that serves HTTP or HTTPS on the loopback address and
 * misbehaves as a test asks. The child's standard input and output are one end of a socket pair;
 * the parent holds the other end in control_. Start spawns the child and reads its port from the
 * first line. After that, Command sends one line of JSON and waits for one line of reply, with
 * ReadLine keeping surplus bytes in pending_. Problems are reported as GoogleTest failures and
 * empty results, not exceptions. Nothing is locked, so one thread should use a server at a time.
 */
#include "support/FaultServer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/LocalProcess.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawnp so the child gets the
// test's environment.
extern char** environ;

namespace Tovela::Test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The fallback is a bare name, which posix_spawnp looks up in PATH.
const char* PythonInterpreter() {
    // Debian's interpreter when present; the server needs the standard library only.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string ScriptPath() { return TOVELA_FAULT_SERVER_SCRIPT; }

// Builds the "fault" command. Fields left at their unset values are omitted, so the script sees
// just what the test asked for.
std::string ToJson(std::string_view path, const Fault& f) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("cmd");
    w.String("fault");
    w.Key("path");
    // The length is passed because a string_view need not end in a zero byte.
    w.String(path.data(), static_cast<rapidjson::SizeType>(path.size()));
    w.Key("fault");
    w.StartObject();
    if (f.status) { w.Key("status"); w.Int(f.status); }
    // The body is optional, so an empty one is still sent as a body. Its explicit size keeps zero
    // bytes inside it.
    if (f.body) { w.Key("body"); w.String(f.body->c_str(), static_cast<rapidjson::SizeType>(f.body->size())); }
    if (!f.contentType.empty()) { w.Key("content_type"); w.String(f.contentType.c_str()); }
    if (!f.headers.empty()) {
        w.Key("headers");
        w.StartObject();
        for (const auto& [name, value] : f.headers) {
            w.Key(name.c_str());
            w.String(value.c_str());
        }
        w.EndObject();
    }
    if (f.delaySeconds > 0) { w.Key("delay"); w.Double(f.delaySeconds); }
    if (f.stall) { w.Key("stall"); w.Bool(true); }
    if (f.hold) { w.Key("hold"); w.Bool(true); }
    // Zero is a real value here, a reset before any byte, so a negative number stands for unset.
    if (f.resetAfter >= 0) { w.Key("reset_after"); w.Int64(f.resetAfter); }
    if (f.shortBy > 0) { w.Key("short_by"); w.Int64(f.shortBy); }
    if (f.corrupt) { w.Key("corrupt"); w.Bool(true); }
    if (f.dripBytes > 0) {
        w.Key("drip_bytes"); w.Int64(f.dripBytes);
        w.Key("drip_interval"); w.Double(f.dripInterval);
    }
    if (f.close) { w.Key("close"); w.Bool(true); }
    if (f.ignoreRange) { w.Key("ignore_range"); w.Bool(true); }
    if (f.times > 0) { w.Key("times"); w.Int(f.times); }
    w.EndObject();
    w.EndObject();
    return out.GetString();
}

// Turns pairs of hex digits into bytes: "4a" gives 4 * 16 + 10 = 74, the letter J. The input must
// hold hex digits alone; an odd last digit is dropped.
std::string FromHex(const char* hex, size_t n) {
    std::string out;
    out.reserve(n / 2);
    // Setting bit 0x20 turns 'A' to 'F' into lower case, so both cases work.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    for (size_t i = 0; i + 1 < n; i += 2) out.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
    return out;
}

}  // namespace

// These factories start from a default Fault and set just their own fields. They return it by
// value, so a test can chain modifiers, as in Status(503).Times(1).Held().
Fault Fault::Status(int code) { Fault f; f.status = code; return f; }
Fault Fault::Body(std::string text, int status) {
    Fault f;
    f.body = std::move(text);
    f.status = status;
    return f;
}
Fault Fault::Delay(double seconds) { Fault f; f.delaySeconds = seconds; return f; }
Fault Fault::Stall() { Fault f; f.stall = true; return f; }
Fault Fault::Hold() { Fault f; f.hold = true; return f; }
Fault Fault::ResetAfter(long bytes) { Fault f; f.resetAfter = bytes; return f; }
Fault Fault::ShortBy(long bytes) { Fault f; f.shortBy = bytes; return f; }
Fault Fault::Corrupt() { Fault f; f.corrupt = true; return f; }
Fault Fault::Drip(long bytes, double intervalSeconds) {
    Fault f;
    f.dripBytes = bytes;
    f.dripInterval = intervalSeconds;
    return f;
}
Fault Fault::CloseAfterAnswer() { Fault f; f.close = true; return f; }
Fault Fault::IgnoreRange() { Fault f; f.ignoreRange = true; return f; }

// Compares names without regard to case, as HTTP requires. Sizes are compared first, so "Content"
// does not match "Content-Type". The first match wins, and a missing header looks the same as an
// empty one.
std::string RecordedRequest::Header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (k.size() == name.size() && strncasecmp(k.data(), name.data(), k.size()) == 0) return v;
    }
    return {};
}

FaultServer::FaultServer() : FaultServer(Options{}) {}

// A failed start does not throw: it fails the test and cleans up, and later commands then report
// that the server is not running.
FaultServer::FaultServer(Options options) {
    if (!Start(options)) {
        ADD_FAILURE() << "the local test server did not start";
        Stop();
    }
}

// The child is stopped before its folder is removed. A folder passed in by the caller is left
// alone, and the error_code overload keeps remove_all from throwing in a destructor.
FaultServer::~FaultServer() {
    Stop();
    if (ownsRoot_ && !root_.empty()) {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
}

// Returns false at the first step that fails and leaves the cleanup to Stop, so whatever has been
// opened must already be in the members by then.
bool FaultServer::Start(const Options& options) {
    root_ = options.root;
    if (root_.empty()) {
        std::string pattern = (fs::temp_directory_path() / "tovela-fs-XXXXXX").string();
        // mkdtemp replaces the X's in place, so it needs a writable string. The folder counts as
        // owned only once it exists.
        if (!mkdtemp(pattern.data())) return false;
        root_ = pattern;
        ownsRoot_ = true;
    }
    tls_ = !options.certFile.empty() && !options.keyFile.empty();

    int pair[2];
    // Close-on-exec keeps the child from inheriting the parent's end. With a copy of it, the child
    // would not see the connection close when the parent goes away.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
    std::vector<std::string> args = {PythonInterpreter(), ScriptPath(), "--root", root_, "--lifetime",
                                     std::to_string(options.lifetimeSeconds)};
    if (tls_) {
        args.insert(args.end(), {"--cert", options.certFile, "--key", options.keyFile});
    }
    std::vector<char*> argv = SpawnArgv(args);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 do not carry the close-on-exec flag, so they survive into the child.
    // Standard error is not redirected, so the script's error output shows up with the test's.
    posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
    posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Closed whether or not the spawn worked. If the parent kept this end open, recv would not
    // report the end of the stream when the child dies.
    close(pair[1]);
    // Stored before rc is checked, so that Stop can close it after a failed spawn.
    control_ = pair[0];
    if (rc != 0) return false;
    pid_ = pid;

    // The child's first line is a JSON object with its port, such as {"port": 40123}. The wait
    // also covers the interpreter's start.
    auto first = ReadLine(15);
    if (!first) return false;
    rapidjson::Document doc;
    doc.Parse(first->c_str());
    // Member and type are checked before they are read, because rapidjson asserts on a wrong
    // access instead of returning an error.
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("port") || !doc["port"].IsInt()) return false;
    port_ = doc["port"].GetInt();
    return port_ > 0;
}

// May run twice, once after a failed start and again in the destructor; setting control_ to -1
// makes the second run skip the message.
void FaultServer::Stop() {
    if (control_ >= 0) {
        // The size less one leaves out the terminating zero. The flag on the send turns a child
        // that is already gone into an error instead of a SIGPIPE that would end the tests.
        const char quit[] = "{\"cmd\": \"quit\"}\n";
        (void)send(control_, quit, sizeof quit - 1, MSG_NOSIGNAL);
        close(control_);
        control_ = -1;
    }
    EndChild(pid_);
}

// Returns the next line without its newline, or nullopt on timeout or a closed connection. Bytes
// after the newline wait for the next call: from "a\nb" it returns "a" and keeps "b".
std::optional<std::string> FaultServer::ReadLine(double timeoutSeconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        // The buffer is searched before waiting, since an earlier read may have brought this line
        // already.
        auto nl = pending_.find('\n');
        if (nl != std::string::npos) {
            std::string line = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return line;
        }
        // Worked out anew on each round, so many small reads cannot stretch the total wait.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return std::nullopt;
        pollfd p{control_, POLLIN, 0};
        // Covers a timeout and an interrupting signal alike: the loop goes round and the deadline
        // decides.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[65536];
        ssize_t n = recv(control_, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        pending_.append(buf, static_cast<size_t>(n));
    }
}

// Sends one command and returns its reply. On failure it also fails the running test, so callers
// may ignore the result.
std::optional<std::string> FaultServer::Command(const std::string& jsonLine) {
    if (control_ < 0) {
        ADD_FAILURE() << "the local test server is not running";
        return std::nullopt;
    }
    std::string line = jsonLine + "\n";
    if (send(control_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) {
        ADD_FAILURE() << "the local test server went away";
        return std::nullopt;
    }
    auto reply = ReadLine(15);
    if (!reply) {
        ADD_FAILURE() << "the local test server did not answer " << jsonLine;
        return std::nullopt;
    }
    // A plain text search, so the spacing matters: a reply of {"ok":true} would count as refused.
    if (reply->find("\"ok\": true") == std::string::npos) {
        ADD_FAILURE() << "the local test server refused " << jsonLine << ": " << *reply;
        return std::nullopt;
    }
    return reply;
}

std::string FaultServer::BaseUrl() const { return LoopbackBaseUrl(tls_, port_); }

std::string FaultServer::Url(std::string_view path) const { return LoopbackUrl(tls_, port_, path); }

// Writes below the server's root and replaces an existing file. Dropping the leading slash
// matters: joining an absolute path would discard root_, while "/a/b.txt" now lands in
// root_/a/b.txt.
std::string FaultServer::WriteFile(std::string_view relativePath, std::string_view content) const {
    fs::path full = fs::path(root_) / fs::path(relativePath).relative_path();
    fs::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    return full.string();
}

// Returns after the server has replied, so a request sent afterwards already meets the fault.
void FaultServer::SetFault(std::string_view path, const Fault& fault) { Command(ToJson(path, fault)); }

void FaultServer::ClearFaults() { Command("{\"cmd\": \"clear\"}"); }

void FaultServer::ForgetRequests() { Command("{\"cmd\": \"forget\"}"); }

// Lets held answers for this path go. The command is built with the writer so that quotes in the
// path are escaped.
void FaultServer::Release(std::string_view path) {
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> w(out);
    w.StartObject();
    w.Key("cmd");
    w.String("release");
    w.Key("path");
    w.String(path.data(), static_cast<rapidjson::SizeType>(path.size()));
    w.EndObject();
    Command(out.GetString());
}

// Fetches the server's request log. An empty result can also mean that the fetch failed, in which
// case the test has been marked as failed.
std::vector<RecordedRequest> FaultServer::Requests() {
    std::vector<RecordedRequest> out;
    auto reply = Command("{\"cmd\": \"requests\"}");
    if (!reply) return out;
    rapidjson::Document doc;
    doc.Parse(reply->c_str());
    if (doc.HasParseError() || !doc.HasMember("requests")) {
        ADD_FAILURE() << "unreadable request log from the local test server";
        return out;
    }
    for (const auto& r : doc["requests"].GetArray()) {
        RecordedRequest req;
        req.method = r["method"].GetString();
        req.path = r["path"].GetString();
        req.query = r["query"].GetString();
        // Kept as a list of pairs, so order and repeated names survive.
        for (const auto& h : r["headers"].GetArray()) req.headers.emplace_back(h[0].GetString(), h[1].GetString());
        // The body travels as hex because a JSON string cannot carry arbitrary bytes.
        req.body = FromHex(r["body_hex"].GetString(), r["body_hex"].GetStringLength());
        req.clientPort = r["client_port"].GetInt();
        out.push_back(std::move(req));
    }
    return out;
}

// Matches the exact path; the query is a separate field and plays no part.
std::vector<RecordedRequest> FaultServer::RequestsFor(std::string_view path) {
    std::vector<RecordedRequest> out;
    for (auto& r : Requests()) {
        if (r.path == path) out.push_back(std::move(r));
    }
    return out;
}

// Binds to port 0 so the system picks a free port, then reads back which one it was. Returns 0 if
// any step fails.
int FaultServer::UnusedPort() {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    close(s);  // never listened on, so connecting to it is refused
    return port;
}

// Writes cert.pem and key.pem into an existing folder and returns their paths, or nullopt if any
// step fails. `ok` carries the first failure through to the end, so everything is freed on one
// path.
std::optional<std::pair<std::string, std::string>> MakeSelfSignedCertificate(const std::string& folder) {
    std::string certPath = folder + "/cert.pem";
    std::string keyPath = folder + "/key.pem";
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // Versions count from zero, so 2 means X.509 v3, which the extensions below require.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), static_cast<long>(time(nullptr)));
        // Valid from an hour ago, so a slightly slow clock does not reject it, until two days from
        // now.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 2 * 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                                   -1, -1, 0);
        // Naming the subject as issuer, together with signing by its own key, makes it
        // self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        // Clients match an IP address against the alternative name, and CA:TRUE lets the
        // certificate serve as its own trust root. The "hash" identifier is computed from the
        // public key, so that has to be set earlier.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"},
                                  std::pair{NID_subject_key_identifier, "hash"}}) {
            X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
            ok = ok && ext && X509_add_ext(cert, ext, -1);
            // X509_add_ext stores a copy, so this one is freed each round; a null pointer is
            // accepted.
            X509_EXTENSION_free(ext);
        }
        // Signing comes last because the signature covers all the fields; a later change would
        // make it invalid.
        ok = ok && X509_sign(cert, key, EVP_sha256()) > 0;
    }
    if (ok) {
        FILE* kf = std::fopen(keyPath.c_str(), "wb");
        FILE* cf = std::fopen(certPath.c_str(), "wb");
        // The key is written without encryption, so the server can load it with no passphrase.
        ok = kf && cf && PEM_write_PrivateKey(kf, key, nullptr, nullptr, 0, nullptr, nullptr) &&
             PEM_write_X509(cf, cert);
        if (kf) std::fclose(kf);
        if (cf) std::fclose(cf);
    }
    X509_free(cert);
    EVP_PKEY_free(key);
    if (!ok) return std::nullopt;
    return std::make_pair(certPath, keyPath);
}

}  // namespace Tovela::Test
