/*
 * Runs one pass of the edit and update loop: it settles the folders and the port, builds,
 * publishes, then watches a Python web server until that ends or a signal arrives. The port comes
 * first because its URL goes into the configuration that the build reads. Build, copy of the first
 * package and publish are chained through `ok`, so a failure skips the later steps. After the fork
 * the parent follows the child through a pipe, and the signal handler reaches that loop through
 * stopSignal alone.
 */
#include "Serve.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "PackageBuilder.h"
#include "Publisher.h"
#include "launch/AppConfig.h"
#include "util/JsonFields.h"
#include "util/Result.h"

namespace Tovela::Pack {

namespace fs = std::filesystem;

namespace {

void Print(const Diagnostics& d) {
    for (const auto& w : d.warnings) std::fprintf(stderr, "tovela-pack: warning: %s\n", w.c_str());
    for (const auto& e : d.errors) std::fprintf(stderr, "tovela-pack: error: %s\n", e.c_str());
}

int Fail(const std::string& line) {
    std::fprintf(stderr, "tovela-pack: error: %s\n", line.c_str());
    return 1;
}

std::optional<std::string> ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A port on 127.0.0.1 that nothing listens on now: `wanted` itself, or any when it is 0.
std::optional<int> FreePort(int wanted) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(wanted));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // With port 0 the kernel picks a free port at bind, and getsockname writes it back into addr;
    // with 8000 the answer is 8000 again. If something already listens on the wanted port, bind
    // fails and the caller gets nullopt.
    bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
              ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    ::close(fd);
    if (!ok) return std::nullopt;
    return ntohs(addr.sin_port);
}

// SRC's configuration pointed at `url` and nowhere else.
Result<std::string> LocalConfig(const fs::path& source, const std::string& url, Diagnostics& d) {
    auto text = ReadText(source / "config.json");
    if (!text) return Result<std::string>::Fail((source / "config.json").string() + ": is missing or cannot be read");
    auto parsed = JsonFields::Parse(*text);
    if (!parsed || !parsed->IsObject())
        return Result<std::string>::Fail("config.json: " + (parsed ? std::string("is not a JSON object") : parsed.error()));
    rapidjson::Document& doc = *parsed;
    auto& a = doc.GetAllocator();
    // AddMember does not look for an existing member of the same name, so the old ones have to go
    // first or the object would hold both.
    doc.RemoveMember("updateUrl");
    doc.RemoveMember("updateUrls");
    // Passing the allocator makes RapidJSON copy the text into the document, so the value does not
    // depend on `url` staying alive.
    doc.AddMember("updateUrl", rapidjson::Value(url.c_str(), a), a);
    doc.AddMember("updateUrls", rapidjson::Value(rapidjson::kArrayType), a);
    if (!doc.HasMember("gameParam") || !doc["gameParam"].IsString() || std::string(doc["gameParam"].GetString()) != "all")
        d.Warning("config.json", "\"gameParam\" is not \"all\": the client runs in package-only mode and never asks "
                                 "the server; set \"gameParam\": \"all\" to try updates");
    rapidjson::StringBuffer out;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(out);
    w.SetIndent(' ', 2);
    doc.Accept(w);
    return std::string(out.GetString(), out.GetSize()) + "\n";
}

// The handler does nothing but set this flag, which is of the type a signal handler may write. Run
// tests it between reads.
volatile sig_atomic_t stopSignal = 0;
void OnStop(int sig) { stopSignal = sig; }

}  // namespace

int Serve::Run(const ServeOptions& o) {
    std::error_code ec;
    fs::path source = fs::absolute(o.source, ec).lexically_normal();
    // "/a/src/" has an empty last component. Without this step the default work folder would
    // become "/a/src/.serve", inside the source, instead of "/a/src.serve".
    if (source.filename().empty()) source = source.parent_path();
    fs::path work = o.work.empty() ? fs::path(source.string() + ".serve") : fs::absolute(o.work, ec).lexically_normal();
    if (!fs::is_directory(source, ec)) return Fail(o.source + ": is not a folder");
    {
        // Components are compared, not characters: "/a/src.serve" passes beside "/a/src", while
        // "/a/src/out" and "/a/src" itself are refused.
        auto [s, w] = std::mismatch(source.begin(), source.end(), work.begin(), work.end());
        if (s == source.end()) return Fail(work.string() + ": lies inside the source tree; choose a folder beside it");
    }
    const fs::path configPath = work / "config.json", build = work / "build", package = work / "package",
                   server = work / "server";
    // The shipped package carries the server's address, so a work folder keeps its port: a
    // package built for another one would ask a server that is not there.
    int wanted = o.port < 0 ? 8000 : o.port;
    if (auto shipped = ReadText(package / "config.bytes")) {
        const std::string prefix = "http://127.0.0.1:";
        auto c = AppConfig::FromJson(*shipped);
        if (c && c->updateUrl.rfind(prefix, 0) == 0) {
            int built = std::atoi(c->updateUrl.c_str() + prefix.size());
            if (o.port >= 0 && o.port != built)
                return Fail(package.string() + ": was built for " + c->updateUrl + "; run serve without --port, or remove " +
                            work.string() + " to start over");
            wanted = built;
        }
    }
    // The port is tested before anything is written, so a port in use ends the run with the work
    // folder untouched.
    auto port = FreePort(wanted);
    if (!port) return Fail("127.0.0.1:" + std::to_string(wanted) + " is in use; give another --port (0 picks a free one)");
    const std::string url = "http://127.0.0.1:" + std::to_string(*port);

    Diagnostics d;
    auto config = LocalConfig(source, url, d);
    if (!config) return Fail(config.error());
    fs::create_directories(work, ec);
    if (ec) return Fail(work.string() + ": cannot be created: " + ec.message());
    {
        std::ofstream out(configPath, std::ios::binary | std::ios::trunc);
        out << config.value();
        if (!out) return Fail(configPath.string() + ": cannot be written");
    }

    // The scan reads its configuration from the work folder, so the local address never gets into
    // the source tree's own config.json.
    ContentSource::Options scan;
    scan.configPath = configPath.string();
    auto plan = ContentSource::Scan(source.string(), scan, d);
    ProgressBar bar(ProgressBar::Mode::Never);
    BuildSummary built;
    bool ok = plan && PackageBuilder::Build(*plan, build.string(), {o.jobs, &bar, false}, d, &built);
    // Later runs find versions.csv and leave the first package alone. That gives the player older
    // content to update from; copying each build would leave nothing to download.
    if (ok && !fs::exists(package / "versions.csv", ec)) {
        fs::remove_all(package, ec);
        fs::copy(build, package, fs::copy_options::recursive, ec);
        if (ec) d.Error(package.string(), "cannot be written: " + ec.message());
        ok = !ec;
    }
    PublishOptions publish;
    publish.platform = o.platform;
    publish.jobs = o.jobs;
    publish.progress = &bar;
    PublishSummary published;
    ok = ok && Publisher::Publish(build.string(), server.string(), publish, d, &published);
    // Printed on success as well, because warnings do not stop a build.
    Print(d);
    if (!ok) {
        // The hint about raising the version is left out when the scan itself failed.
        if (plan)
            std::fprintf(stderr, "tovela-pack: nothing is served; after an edit raise \"version\" in config.json, then "
                                 "run serve again\n");
        return 1;
    }
    std::printf("built %s: content version %s, %zu bundles, %zu files; %s\n", build.c_str(), plan->version.c_str(),
                built.bundles, built.files,
                published.alreadyPublished ? "already published" : ("published for " + o.platform).c_str());

    // The server runs as a child that dies with us; its first line says it listens.
    int pipeFds[2];
    // Both pipe ends close on exec, but the copy that dup2 puts on stdout does not carry that flag
    // and stays open in the server. Once the parent has closed its own write end, the end of the
    // server shows up as end of file on the read end.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return Fail(std::string("no pipe for the server: ") + std::strerror(errno));
    const std::string portText = std::to_string(*port);
    pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        // With -u Python does not buffer its output. Written to a pipe, the first line could
        // otherwise sit in a buffer while the parent waits for it.
        const char* argv[] = {"python3", "-u", "-m", "http.server", portText.c_str(), "--bind", "127.0.0.1",
                              "--directory", server.c_str(), nullptr};
        ::execvp(argv[0], const_cast<char* const*>(argv));
        // Reached only if execvp failed. The _exit below skips the flush of stdio buffers, so text
        // the parent had printed but not yet flushed does not come out twice.
        std::fprintf(stderr, "tovela-pack: error: python3 cannot be started: %s\n", std::strerror(errno));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (child < 0) return Fail(std::string("the server cannot be started: ") + std::strerror(errno));
    // Without SA_RESTART, so a stop interrupts the read below.
    struct sigaction stop{};
    stop.sa_handler = OnStop;
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    // Reading stops at the first newline, at end of file when the server has already ended, or
    // when a signal interrupts the read.
    std::string first;
    char c;
    while (first.find('\n') == std::string::npos && ::read(pipeFds[0], &c, 1) == 1) first += c;
    // Python prints this text once it has bound the port. Any other first line, or none, counts as
    // a failed start, and the child is stopped and reaped before the error is returned.
    if (first.find("Serving HTTP") == std::string::npos) {
        int status = 0;
        ::kill(child, SIGTERM);
        ::waitpid(child, &status, 0);
        return Fail("the server did not start (python3 -m http.server on 127.0.0.1:" + portText + ")");
    }
    std::printf("serving %s on %s (Ctrl-C stops)\n", server.c_str(), url.c_str());
    std::printf("run the game: %s --package-dir %s --data-dir %s\n", o.playerCommand.c_str(), package.c_str(),
                (work / "data").c_str());
    std::printf("after an edit: raise \"version\" in config.json and run serve again; the player updates at its "
                "next start\n");
    // Into a file or pipe stdout is fully buffered, and the loop below flushes only after a
    // newline from the server, so these lines could stay unseen.
    std::fflush(stdout);
    // The server's own lines (one per request) go on to our output until it ends or we are
    // stopped.
    std::string line;
    while (!stopSignal) {
        ssize_t n = ::read(pipeFds[0], &c, 1);
        if (n == 1) {
            std::fputc(c, stdout);
            if (c == '\n') std::fflush(stdout);
            continue;
        }
        // An interrupted read goes back to the loop condition, which ends the loop if a stop was
        // requested. End of file or another error leaves through the break.
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    ::close(pipeFds[0]);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Stopping on request is success; a server that ended by itself is a failure.
    return stopSignal ? 0 : 1;
}

}  // namespace Tovela::Pack
