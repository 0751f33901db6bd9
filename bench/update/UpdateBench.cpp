// Three measurements of the launch layer, each beside a peer run on the same files in the same
// run:
//
//   bench_update update BASE_URL URL_LIST WORK   a launch-time update of the server's newest
//                                                version, from StartUpdate to success, beside
//                                                curl --parallel --parallel-max 16 on its files
//   bench_update manifest WORK                   read, diff and write of a 200,000-record
//                                                "versions.csv", beside cat of the same file
//   bench_update copy PACKAGE WORK               the first-start copy of a package on the real
//                                                clock, beside cp -r of the same folder
//
// Our side of each runs in a child process of its own (this binary again), so the peak memory
// printed is that of the work alone (the manifest and copy children report their own VmHWM; a
// peer's rusage also counts what this process held when it spawned it). Each row runs both
// sides a few rounds in turn and prints the medians with their spread. Figures are printed,
// never judged.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "launch/DownLoadGame.h"
#include "launch/GameLaunch.h"
#include "launch/GloablVersionTool.h"
#include "launch/InitDownLoadGame.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/web/WebTransfers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Measured {
    double seconds = -1;
    double peakMiB = 0;
    int status = -1;
};

// Runs a program; its wall time and its own peak resident memory (from its rusage).
Measured RunProgram(std::vector<std::string> args, const std::string& stdoutFile = "/dev/null") {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    auto start = Clock::now();
    pid_t pid = -1;
    Measured m;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return m;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return m;
}

std::string Self() { return fs::read_symlink("/proc/self/exe").string(); }

// This process's own peak resident memory since its exec (VmHWM). The rusage of a spawned
// child also counts the memory its parent had when it spawned it, which would add the
// bench's own footprint to the figure.
double OwnPeakMiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void Quiet() { Engine::Log::ClearSinks(); }

// What the set-up wrote (the served files, the generated manifests, the warm-up copy) goes to
// the disk before a measurement: our side's durability flush would otherwise also wait for its
// write-back (a journal commit writes out the data it covers), which is the set-up's cost, not
// the work's. The peers flush nothing either way.
void SettleDisk() { ::sync(); }

// One run of either side of a row lasts about as long as a scheduling hiccup on a shared
// machine: each row runs both sides several rounds in turn and compares their medians.
struct Rounds {
    std::vector<double> seconds;
    double Median() const {
        std::vector<double> v = seconds;
        std::sort(v.begin(), v.end());
        return v.empty() ? -1 : v[v.size() / 2];
    }
    // "(lowest-highest)" of the rounds.
    std::string Spread() const {
        if (seconds.empty()) return "()";
        char text[64];
        std::snprintf(text, sizeof text, "(%.3f-%.3f)", *std::min_element(seconds.begin(), seconds.end()),
                      *std::max_element(seconds.begin(), seconds.end()));
        return text;
    }
};

struct Scene {
    Tovela::UpdateManager* manager = nullptr;
    Tovela::GameLaunch* launch = nullptr;
};

Scene BuildScene(bool withLauncher) {
    auto* root = Engine::GameObject::Create("GameLaunch");
    auto* child = Engine::GameObject::Create("UpdateManager", root->transform());
    Scene s;
    auto* driver = child->AddComponent<Tovela::InitDownLoadGame>();
    if (withLauncher) s.launch = root->AddComponent<Tovela::GameLaunch>();
    s.manager = child->AddComponent<Tovela::UpdateManager>();
    s.manager->initDownLoadGame = driver;
    return s;
}

// ---------------------------------------------------------------- update

int UpdateChild(const std::string& baseUrl, const std::string& dataDir) {
    Quiet();
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Engine::Application::SetPersistentDataPath(dataDir);
    auto& rt = Engine::Runtime::Get();
    // The real clock, frames back to back: the figure is the work, not a frame-rate cap.
    rt.UseRealClock();
    Scene s = BuildScene(false);
    auto& m = *s.manager;
    m.remoteUrl = baseUrl;
    m.GameParam = "all";
    m.channel = 1;
    m.openLog = false;
    std::ofstream(dataDir + "/versions.csv") << "\xEF\xBB\xBF" << "1.0.0\n";

    bool answered = false, done = false, failed = false;
    m.StartCheckUpdate([&](bool, const std::string&, uint64_t, Tovela::EUpdateError e) {
        answered = true;
        failed = e != Tovela::EUpdateError::None;
    });
    while (!answered) {
        rt.Step();
        Engine::WebTransfers::Get().WaitForActivity(1);
    }
    if (failed) return 1;
    // The removal of an earlier round's install reaches the disk before the timed work: our
    // flush would otherwise wait for it.
    SettleDisk();
    auto start = Clock::now();
    m.StartUpdate(nullptr, [&] { done = true; }, [&](Tovela::EUpdateError) { failed = done = true; });
    long long frames = 0;
    bool started = false;
    while (!done) {
        rt.Step();
        ++frames;
        // While the driver still starts one file per frame, frames follow each other at once;
        // afterwards the loop sleeps until a transfer has something to say, or briefly while
        // nothing is in flight (the last files settling, the wait before success), like a frame
        // loop with nothing to draw.
        started = started || m.initDownLoadGame->update;
        if (!started) continue;
        if (Engine::WebTransfers::Get().activeCount() > 0) {
            Engine::WebTransfers::Get().WaitForActivity(1);
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.6f %lld %llu\n", seconds, frames, static_cast<unsigned long long>(m.needDownLoadSize));
    return failed ? 1 : 0;
}

void Update(const std::string& baseUrl, const std::string& urlList, const std::string& work) {
    fs::create_directories(work);
    const std::string result = work + "/ours.txt";
    // curl on the same files, each to its own path.
    const std::string config = work + "/curl.cfg";
    {
        std::ifstream in(urlList);
        std::ofstream cfg(config);
        size_t i = 0;
        for (std::string url; std::getline(in, url);)
            if (!url.empty()) cfg << "url = \"" << url << "\"\noutput = \"" << work << "/curl/" << i++ << "\"\n";
    }
    constexpr int kRounds = 5;
    Rounds ours, curl;
    double process = 0, peak = 0, curlPeak = 0;
    long long frames = 0;
    unsigned long long bytes = 0;
    bool ok = true, curlOk = true;
    for (int round = 0; round < kRounds; ++round) {
        SettleDisk();
        Measured run = RunProgram({Self(), "update-child", baseUrl, work + "/ours"}, result);
        double inner = -1;
        if (std::FILE* f = std::fopen(result.c_str(), "r")) {
            if (std::fscanf(f, "%lf %lld %llu", &inner, &frames, &bytes) != 3) inner = -1;
            std::fclose(f);
        }
        ok = ok && run.status == 0 && inner > 0;
        ours.seconds.push_back(inner);
        process = std::max(process, run.seconds);
        peak = std::max(peak, run.peakMiB);
        // Each side starts from nothing, its earlier round's files removed and that on the disk.
        fs::remove_all(work + "/curl");
        fs::create_directories(work + "/curl");
        SettleDisk();
        Measured c = RunProgram({"curl", "--parallel", "--parallel-max", "16", "-s", "-f", "-K", config});
        curlOk = curlOk && c.status == 0;
        curl.seconds.push_back(c.seconds);
        curlPeak = std::max(curlPeak, c.peakMiB);
    }
    std::printf("update: %.1f MiB from nginx on loopback, median of %d rounds\n", static_cast<double>(bytes) / (1 << 20),
                kRounds);
    std::printf("  StartUpdate to success   %8.3f s %s  (%lld frames back to back, process at most %.3f s)  peak RSS %7.1f MiB  %s\n",
                ours.Median(), ours.Spread().c_str(), frames, process, peak, ok ? "ok" : "FAILED");
    std::printf("  curl --parallel-max 16   %8.3f s %s   peak RSS %7.1f MiB  %s\n", curl.Median(),
                curl.Spread().c_str(), curlPeak, curlOk ? "ok" : "FAILED");
    if (ok && curl.Median() > 0) std::printf("  ratio (update / curl): %.2f\n", ours.Median() / curl.Median());
    // The driver starts one file per frame: at the player's 60 frames per second that alone
    // takes this long, whatever the network.
    std::printf("  (at 60 frames per second the one-file-per-frame start alone takes %.1f s)\n", frames / 60.0);
}

// ---------------------------------------------------------------- manifest

int ManifestChild(const std::string& dir) {
    Quiet();
    Engine::Application::SetPersistentDataPath(dir + "/local");
    auto start = Clock::now();
    // As the update check does: the installed manifest is read while the server's arrives.
    auto localRead = Tovela::GloablVersionTool::StartReadLocalVersion(dir + "/local");
    // The server's manifest arrives as one body; read it the way a body lands, in one go.
    std::string remoteText(fs::file_size(dir + "/remote.csv"), '\0');
    if (std::FILE* f = std::fopen((dir + "/remote.csv").c_str(), "rb")) {
        remoteText.resize(std::fread(remoteText.data(), 1, remoteText.size(), f));
        std::fclose(f);
    }
    auto remote = Tovela::GloablVersionTool::ToRemoteVersionInfo(std::move(remoteText)).value_or(nullptr);
    auto local = localRead.Take().value_or(nullptr);
    if (!local || !remote) return 1;
    uint64_t total = 0;
    auto queue = local->DiffAll(*remote, total);
    // None (null) when nothing differs: a second run over the same folder merges nothing.
    if (queue)
        for (const auto& r : *queue) local->UpdateVersionFileInfo(r);
    local->version = remote->version;
    if (!Tovela::GloablVersionTool::SaveLocalVersion(*local)) return 1;
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.6f %zu %.1f\n", seconds, queue ? queue->size() : size_t{0}, OwnPeakMiB());
    return 0;
}

void Manifest(const std::string& work) {
    const size_t records = 200000;
    fs::create_directories(work + "/local");
    std::mt19937 rng(7);
    auto write = [&](const std::string& path, const std::string& version, bool changed) {
        std::ofstream out(path, std::ios::binary);
        out << "\xEF\xBB\xBF" << version << "\n";
        for (size_t i = 0; i < records; ++i) {
            bool differs = changed && i % 10 == 0;
            out << "lobby/folder" << i % 300 << "/bundle_" << i << ".ab," << std::hex << (differs ? 0xabcdefu : 0x123456u)
                << std::dec << (i * 2654435761u) << "00000000000000000000000," << 1000 + i % 5000 << ",1.0."
                << (i % 7) << "\n";
        }
    };
    write(work + "/remote.csv", "1.0.1", true);
    constexpr int kRounds = 5;
    Rounds ours, cats;
    double peak = 0, catPeak = 0;
    size_t changed = 0;
    bool ok = true;
    const std::string result = work + "/manifest.txt";
    for (int round = 0; round < kRounds; ++round) {
        // Our side replaces the installed manifest: each round starts from the same one.
        write(work + "/local/versions.csv", "1.0.0", false);
        SettleDisk();
        // Warm the page cache for both sides alike.
        RunProgram({"cat", work + "/local/versions.csv", work + "/remote.csv"});
        Measured run = RunProgram({Self(), "manifest-child", work}, result);
        double inner = -1, roundPeak = 0;
        if (std::FILE* f = std::fopen(result.c_str(), "r")) {
            if (std::fscanf(f, "%lf %zu %lf", &inner, &changed, &roundPeak) != 3) inner = -1;
            std::fclose(f);
        }
        ok = ok && run.status == 0 && inner > 0;
        ours.seconds.push_back(inner);
        peak = std::max(peak, roundPeak);
        write(work + "/local/versions.csv", "1.0.0", false);
        Measured cat = RunProgram({"cat", work + "/local/versions.csv", work + "/remote.csv"});
        cats.seconds.push_back(cat.seconds);
        catPeak = std::max(catPeak, cat.peakMiB);
    }
    std::printf("manifest: %zu records (%.1f MiB each file), %zu changed, median of %d rounds\n", records,
                static_cast<double>(fs::file_size(work + "/remote.csv")) / (1 << 20), changed, kRounds);
    std::printf("  read + read + diff + write   %8.3f s %s   peak RSS %7.1f MiB  %s\n", ours.Median(),
                ours.Spread().c_str(), peak, ok ? "ok" : "FAILED");
    std::printf("  cat of both files            %8.3f s %s   peak RSS %7.1f MiB\n", cats.Median(),
                cats.Spread().c_str(), catPeak);
    if (ok && cats.Median() > 0) std::printf("  ratio (manifest / cat): %.2f\n", ours.Median() / cats.Median());
}

// ---------------------------------------------------------------- first-start copy

int CopyChild(const std::string& package, const std::string& dataDir) {
    Quiet();
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    Engine::Application::SetStreamingAssetsPath(package);
    Engine::Application::SetPersistentDataPath(dataDir);
    auto& rt = Engine::Runtime::Get();
    rt.UseRealClock();
    Scene s = BuildScene(true);
    s.launch->SetEnabled(false);  // the copy alone, not the boot
    s.manager->resVersion = "1.0.0";
    s.manager->openLog = false;
    // The removal of an earlier round's copy reaches the disk before the timed work.
    SettleDisk();
    auto start = Clock::now();
    auto handle = s.launch->StartTask(s.launch->InitFirstStartGameData());
    long long frames = 0;
    while (!handle.IsDone()) {
        rt.Step();
        ++frames;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%.6f %lld %.1f\n", seconds, frames, OwnPeakMiB());
    return 0;
}

void Copy(const std::string& package, const std::string& work) {
    fs::create_directories(work);
    RunProgram({"cp", "-r", package, work + "/warm"});  // page cache warm for both sides
    const std::string result = work + "/copy.txt";
    constexpr int kRounds = 5;
    Rounds ours, cps;
    double peak = 0, cpPeak = 0;
    long long frames = 0;
    bool ok = true;
    for (int round = 0; round < kRounds; ++round) {
        SettleDisk();
        Measured run = RunProgram({Self(), "copy-child", package, work + "/ours"}, result);
        double inner = -1, roundPeak = 0;
        if (std::FILE* f = std::fopen(result.c_str(), "r")) {
            if (std::fscanf(f, "%lf %lld %lf", &inner, &frames, &roundPeak) != 3) inner = -1;
            std::fclose(f);
        }
        ok = ok && run.status == 0 && inner > 0;
        ours.seconds.push_back(inner);
        peak = std::max(peak, roundPeak);
        fs::remove_all(work + "/cp");
        SettleDisk();
        Measured cp = RunProgram({"cp", "-r", package, work + "/cp"});
        cps.seconds.push_back(cp.seconds);
        cpPeak = std::max(cpPeak, cp.peakMiB);
    }
    size_t files = 0;
    for (auto& e : fs::recursive_directory_iterator(package)) files += e.is_regular_file() ? 1 : 0;
    std::printf("first-start copy: %zu shipped files, median of %d rounds\n", files, kRounds);
    std::printf("  InitFirstStartGameData   %8.3f s %s  (%lld frames)  peak RSS %7.1f MiB  %s\n", ours.Median(),
                ours.Spread().c_str(), frames, peak, ok ? "ok" : "FAILED");
    std::printf("  cp -r                    %8.3f s %s                 peak RSS %7.1f MiB\n", cps.Median(),
                cps.Spread().c_str(), cpPeak);
    if (ok && cps.Median() > 0) std::printf("  ratio (copy / cp -r): %.2f\n", ours.Median() / cps.Median());
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    // Objects go before the engine's own statics do.
    auto finish = [](int code) {
        Engine::Runtime::Get().Reset();
        return code;
    };
    if (a.size() == 3 && a[0] == "update-child") return finish(UpdateChild(a[1], a[2]));
    if (a.size() == 2 && a[0] == "manifest-child") return finish(ManifestChild(a[1]));
    if (a.size() == 3 && a[0] == "copy-child") return finish(CopyChild(a[1], a[2]));
    if (a.size() == 4 && a[0] == "update") return Update(a[1], a[2], a[3]), 0;
    if (a.size() == 2 && a[0] == "manifest") return Manifest(a[1]), 0;
    if (a.size() == 3 && a[0] == "copy") return Copy(a[1], a[2]), 0;
    std::cerr << "usage: bench_update update BASE_URL URL_LIST WORK | manifest WORK | copy PACKAGE WORK\n";
    return 2;
}
