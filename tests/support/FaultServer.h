// A real HTTP server on 127.0.0.1 for tests, able to misbehave on request.
//
// Each FaultServer starts its own copy of fault_server.py (Python standard library only) on a
// free port, serving one directory, and stops it when destroyed. Per path it can answer with a
// status code, wait or stall, reset the connection in the middle of the body, send fewer bytes
// than its Content-Length, send wrong bytes, or drip the body slowly. It logs every request so a
// test can check what actually went over the wire (method, headers, body, client port).
//
// It is for tests and nothing else: the server lives at most `lifetimeSeconds`, ends as soon as
// its fixture (or the whole test process) goes away, and never listens beyond loopback.
//
//   Tovela::Test::FaultServer server;                      // serves a fresh temporary folder
//   ASSERT_TRUE(server.IsRunning());
//   server.WriteFile("games/a.bin", "payload");
//   server.SetFault("/games/a.bin", Fault::ResetAfter(3));
//   server.SetFault("/slow/*", Fault::Delay(2).Times(1));  // "*" ends a prefix; once only
//   auto url = server.Url("/games/a.bin");                // "http://127.0.0.1:PORT/games/a.bin"
//   ... run the code under test ...
//   auto seen = server.RequestsFor("/games/a.bin");
//   EXPECT_EQ(seen.at(0).Header("Content-Type"), "application/json");
//
// Without a fault, GET and HEAD serve files of the root (404 when absent), with an ETag and a
// Last-Modified, honouring a single Range (206; If-Range that no longer names the file gets the
// whole of it), and POST / PUT answer 200 echoing the request body. A fault's extra header of
// the same name replaces a validator (so a test can make the ETag change between answers). A failure of the fixture itself (the server cannot start or stops
// answering) is reported as a GoogleTest failure, so callers need not check every call.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace Tovela::Test {

// What one path does wrong. Build it with the named factories and combine as needed:
// `Fault::Status(503).Times(2)`, `Fault::Drip(100, 0.05)`, `Fault::Body("{}").WithDelay(1)`.
struct Fault {
    int status = 0;                   // 0: the normal answer's status
    std::optional<std::string> body;  // answer with this text instead of the file / the echo
    std::string contentType;          // Content-Type of that answer ("" = the server's choice)
    std::vector<std::pair<std::string, std::string>> headers;  // extra response headers
    double delaySeconds = 0;          // wait before the status line
    bool stall = false;               // read the request, never answer
    bool hold = false;                // answer only once the test calls Release(path)
    long resetAfter = -1;             // >= 0: send that many body bytes, then a TCP reset
    long shortBy = 0;                 // > 0: send that many bytes less than Content-Length, close
    bool corrupt = false;             // right length, every byte changed
    long dripBytes = 0;               // > 0: send the body in pieces of this size ...
    double dripInterval = 0;          // ... this many seconds apart
    bool close = false;               // no keep-alive after this answer
    bool ignoreRange = false;         // answer a Range request with the whole file (200)
    int times = 0;                    // > 0: only the next N requests; 0: every request

    static Fault Status(int code);
    static Fault Body(std::string text, int status = 200);
    static Fault Delay(double seconds);
    static Fault Stall();
    static Fault Hold();
    static Fault ResetAfter(long bytes);
    static Fault ShortBy(long bytes);
    static Fault Corrupt();
    static Fault Drip(long bytes, double intervalSeconds);
    static Fault CloseAfterAnswer();
    static Fault IgnoreRange();

    Fault& Times(int n) { times = n; return *this; }
    Fault& Held() { hold = true; return *this; }  // any fault, answered once released
    Fault& WithDelay(double seconds) { delaySeconds = seconds; return *this; }
    Fault& WithHeader(std::string name, std::string value) {
        headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    Fault& WithContentType(std::string type) { contentType = std::move(type); return *this; }
};

// One request as the server received it.
struct RecordedRequest {
    std::string method;
    std::string path;   // without the query
    std::string query;  // without the "?"
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;   // raw bytes (the first MiB)
    int clientPort = 0; // the same port on two requests means one reused connection

    // Value of a header, compared without case; "" when absent.
    std::string Header(std::string_view name) const;
};

class FaultServer {
public:
    struct Options {
        std::string root;              // "" = a fresh temporary folder, removed afterwards
        std::string certFile, keyFile; // both set: serve HTTPS with this PEM pair
        double lifetimeSeconds = 300;  // the server ends itself after this long in any case
    };

    FaultServer();
    explicit FaultServer(Options options);
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    bool IsRunning() const { return pid_ > 0; }
    int Port() const { return port_; }
    // "http://127.0.0.1:PORT" (https with a certificate), without a trailing slash.
    std::string BaseUrl() const;
    // BaseUrl() + path; a path without a leading "/" gets one.
    std::string Url(std::string_view path) const;
    const std::string& Root() const { return root_; }

    // Writes a file below the root (creating folders) and returns its full path.
    std::string WriteFile(std::string_view relativePath, std::string_view content) const;

    // Sets the fault of one path ("/a/b.txt") or of every path under a prefix ("/a/*").
    void SetFault(std::string_view path, const Fault& fault);
    void ClearFaults();
    // Lets the requests of `path` held by Fault::Hold (and later ones) be answered.
    void Release(std::string_view path);

    // Every request received so far, oldest first; or only those of one path.
    std::vector<RecordedRequest> Requests();
    std::vector<RecordedRequest> RequestsFor(std::string_view path);
    void ForgetRequests();

    // Stops the server now (the destructor does it otherwise). Idempotent.
    void Stop();

    // A loopback port on which nothing listens (taken from the system, then released), for
    // "connection refused" cases.
    static int UnusedPort();

private:
    bool Start(const Options& options);
    std::optional<std::string> Command(const std::string& jsonLine);
    std::optional<std::string> ReadLine(double timeoutSeconds);

    pid_t pid_ = -1;
    int control_ = -1;  // our end of the socket pair that is the server's stdin and stdout
    int port_ = 0;
    bool tls_ = false;
    bool ownsRoot_ = false;
    std::string root_;
    std::string pending_;  // bytes read from the server after the last full line
};

// Creates a self-signed certificate for 127.0.0.1 (a P-256 key, valid two days) in `folder`,
// usable both as the server's certificate and as the client's trusted authority.
// Returns {certFile, keyFile}, or nothing when it could not be written.
std::optional<std::pair<std::string, std::string>> MakeSelfSignedCertificate(const std::string& folder);

}  // namespace Tovela::Test
