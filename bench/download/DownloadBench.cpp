// Downloads a list of URLs into a folder through the web request layer (default cap, the frame
// loop pumping it), then the same list with `curl --parallel --parallel-max 16`, and prints both
// wall times, the ratio and the peak memory of each. Each side runs twice; the faster run counts.
//
//   bench_download URL_LIST OUT_DIR
//
// URL_LIST holds one URL per line; file i is saved as OUT_DIR/<side>/<last path segment>.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransfers.h"

// Runs the two downloaders by turns over the same list and keeps the faster run of each. Each run
// empties its own folder, times the transfers and then counts the files on disk, so a missing file
// raises the failure count whatever the downloader reported. The web request side runs inside this
// process and its memory is read from the process's own usage, while curl is a child whose memory
// is sampled as it runs.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Outcome {
    double seconds = 0;
    size_t failures = 0;
    uintmax_t bytes = 0;
    double peakMiB = 0;
};

// Scans the process's status text for its peak resident size: "VmHWM:   20480 kB" gives 20.0,
// since strtod skips the padding and stops at the unit. Returns 0 when the file or the line is
// absent, as for a child that has just exited, so callers take the maximum over samples.
double HighWaterMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;  // kB
    }
    return 0;
}

// Without a slash, rfind gives npos, which wraps to 0 on adding one, so the whole string is the
// name.
std::string FileName(const std::string& url) { return url.substr(url.rfind('/') + 1); }

uintmax_t FolderBytes(const fs::path& dir, size_t& files) {
    uintmax_t total = 0;
    files = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        total += e.file_size();
        ++files;
    }
    return total;
}

Outcome RunOurs(const std::vector<std::string>& urls, const fs::path& out) {
    // Files left from the previous round would otherwise be counted as downloaded in this one.
    fs::remove_all(out);
    fs::create_directories(out);
    auto& rt = Engine::Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);

    auto start = Clock::now();
    std::vector<std::shared_ptr<Engine::WebRequest>> reqs;
    reqs.reserve(urls.size());
    for (const auto& url : urls) {
        auto req = Engine::WebRequest::Get(url);
        req->SetTimeout(120);
        req->SetDownloadFile((out / FileName(url)).string());
        reqs.push_back(req->SendWebRequest());
    }
    size_t next = 0;  // requests finish roughly in order; checking from the first open one
    // Everything before next is done, so the loop ends only when all requests are, even if later
    // ones finish first.
    while (next < reqs.size()) {
        rt.Step();
        Engine::WebTransfers::Get().WaitForActivity(5);
        while (next < reqs.size() && reqs[next]->IsDone()) ++next;
    }
    Outcome o;
    o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (auto& r : reqs) o.failures += r->result() != Engine::WebRequestResult::Success;
    size_t files = 0;
    o.bytes = FolderBytes(out, files);
    // The min keeps the unsigned subtraction from wrapping: 10 URLs and 9 files add 1.
    o.failures += urls.size() - std::min(urls.size(), files);
    return o;
}

Outcome RunCurl(const std::vector<std::string>& urls, const fs::path& out) {
    fs::remove_all(out);
    fs::create_directories(out);
    // Kept beside the output folder, not in it, so FolderBytes does not count it.
    fs::path config = out.parent_path() / "curl-urls.cfg";
    {
        // The inner scope closes and flushes the stream before curl reads the file.
        std::ofstream cfg(config);
        for (const auto& url : urls) cfg << "url = \"" << url << "\"\noutput = \"" << (out / FileName(url)).string() << "\"\n";
    }
    std::vector<std::string> args = {"curl", "--parallel", "--parallel-max", "16", "-s", "-f", "-K", config.string()};
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    auto start = Clock::now();
    pid_t pid = -1;
    Outcome o;
    int rc = posix_spawnp(&pid, "curl", &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) {
        o.failures = urls.size();
        return o;
    }
    // The child's own peak (VmHWM counts from its exec); rusage of children would also count
    // the pages it shared with this process before the exec.
    int status = 0;
    // WNOHANG returns 0 while curl runs; the call that returns its pid also reaps it and fills
    // status. The sleep can add about 2 ms to the measured time.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        o.peakMiB = std::max(o.peakMiB, HighWaterMiB(pid));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    size_t files = 0;
    o.bytes = FolderBytes(out, files);
    // A bad exit counts as one failure on top of the missing files: 100 URLs, 97 files and a
    // nonzero exit give 4.
    o.failures = (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1) + urls.size() - std::min(urls.size(), files);
    return o;
}

double OwnPeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // Linux reports KiB
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bench_download URL_LIST OUT_DIR\n";
        return 2;
    }
    std::vector<std::string> urls;
    {
        std::ifstream in(argv[1]);
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) urls.push_back(line);
    }
    fs::path out = argv[2];
    // The process peak never falls, so it has to be read before the first run.
    double baseline = OwnPeakMiB();

    Outcome ours, curl;
    for (int round = 0; round < 2; ++round) {
        Outcome o = RunOurs(urls, out / "ours");
        if (round == 0 || o.seconds < ours.seconds) ours = o;
        Outcome c = RunCurl(urls, out / "curl");
        // Taken before the assignment below can replace it, so the printed peak covers both rounds
        // even though the time comes from the faster one.
        double peak = std::max(curl.peakMiB, c.peakMiB);
        if (round == 0 || c.seconds < curl.seconds) curl = c;
        curl.peakMiB = peak;
    }

    std::printf("download: %zu files (%.1f MiB) from nginx on loopback, best of 2 runs each\n", urls.size(),
                static_cast<double>(ours.bytes) / (1 << 20));
    std::printf("  web requests, cap %-3d   wall %8.3f s   peak RSS %7.1f MiB (whole process, %.1f MiB before)   failures %zu\n",
                Engine::WebTransfers::Get().settings().maxConcurrent, ours.seconds, OwnPeakMiB(), baseline,
                ours.failures);
    std::printf("  curl --parallel-max 16  wall %8.3f s   peak RSS %7.1f MiB                                     failures %zu\n",
                curl.seconds, curl.peakMiB, curl.failures);
    std::printf("  ratio (web requests / curl): %.2f\n", curl.seconds > 0 ? ours.seconds / curl.seconds : 0.0);
    return 0;
}
