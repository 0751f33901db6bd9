// Opening content at lobby scale: 500 bundles, 450 of which depend on one of 50 shared ones.
//
//   bench_resources generate DIR   writes a content source tree into DIR (run.sh packs it)
//   bench_resources measure PKG    reads every bundle file of the package with cat, then opens
//                                  every bundle through the asset bundle manager, takes one asset
//                                  from each and releases every requester
//
// Prints the time per bundle (wall clock, and CPU time, which a shared machine disturbs less)
// and the peak memory of both, and their ratios. Figures only: nothing here fails on speed.
#include <stb_image_write.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/Application.h"
#include "platform/engine/Runtime.h"
#include "platform/media/Sprite.h"
#include "resources/AssetBundleMgr.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kShared = 50;
constexpr int kLeaves = 450;

std::string SharedName(int i) { return "common/c" + std::to_string(i); }
std::string LeafName(int i) { return "game/g" + std::to_string(i); }

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

std::string Png(int w, int h, std::mt19937& rng) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w * h * 4));
    for (auto& p : pixels) p = static_cast<uint8_t>(rng() & 0xF0);
    std::string out;
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
        &out, w, h, 4, pixels.data(), w * 4);
    return out;
}

// Each bundle: a table of 32 KB and a 96x96 picture; leaves depend on one shared bundle.
int Generate(const fs::path& dir) {
    std::mt19937 rng(7);
    Write(dir / "config.json", R"({"version":"1.0.0"})");
    // What every package must hold to build: the loading screen and the script entry point.
    Write(dir / "bundles/uiinit/bundle.json", "{}");
    Write(dir / "bundles/uiinit/uiinit.prefab.json",
          R"({"format": 1, "root": {"name": "uiinit", "components": [{"type": "UIInitLoading"}]}})");
    Write(dir / "lua/Start/Lua/GameMain.lua", "GameMain = {Start = function() end}\n");
    std::string table(32 * 1024, ' ');
    for (auto& c : table) c = static_cast<char>('a' + rng() % 26);
    for (int i = 0; i < kShared + kLeaves; ++i) {
        bool shared = i < kShared;
        std::string name = shared ? SharedName(i) : LeafName(i - kShared);
        fs::path folder = dir / "bundles" / name;
        Write(folder / "bundle.json", shared ? R"({"pictures":"sprite"})"
                                             : R"({"pictures":"sprite","dependencies":[")" +
                                                   SharedName((i - kShared) % kShared) + "\"]}");
        Write(folder / "table.txt", table);
        Write(folder / "icon.png", Png(96, 96, rng));
    }
    return 0;
}

// CPU seconds (user and system) of this process or of its waited-for children: on a shared
// machine they move far less with the load than the wall clock does.
double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

long PeakKb(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_maxrss;
}

std::vector<std::string> BundleNames() {
    std::vector<std::string> bundles;
    for (int i = 0; i < kLeaves; ++i) bundles.push_back(LeafName(i));
    for (int i = 0; i < kShared; ++i) bundles.push_back(SharedName(i));
    return bundles;
}

// The peer: cat over the same files. A first untimed pass warms the page cache for both sides.
// Its peak memory comes from GNU time when it is installed: the rusage of a child of this
// process would count the pages the child shared with us before its exec.
bool RunCat(const fs::path& package, double* seconds, double* cpuSeconds, long* peakKb) {
    std::string files;
    for (const auto& b : BundleNames()) files += " '" + (package / b).string() + "'";
    std::string cmd = "cat" + files + " > /dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
    auto start = Clock::now();
    int rc = std::system(cmd.c_str());
    *seconds = std::chrono::duration<double>(Clock::now() - start).count();
    *cpuSeconds = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
    *peakKb = -1;
    if (access("/usr/bin/time", X_OK) == 0) {
        fs::path out = fs::temp_directory_path() / ("tovela-bench-cat-" + std::to_string(getpid()));
        std::string timed = "/usr/bin/time -f %M -o '" + out.string() + "' cat" + files + " > /dev/null";
        if (std::system(timed.c_str()) == 0) std::ifstream(out) >> *peakKb;
        fs::remove(out);
    }
    return rc == 0;
}

int Measure(const fs::path& package) {
    double cat = 0, catCpu = 0;
    long catPeak = 0;
    if (!RunCat(package, &cat, &catCpu, &catPeak)) {
        std::fprintf(stderr, "cat failed on %s\n", package.c_str());
        return 1;
    }

    Engine::Application::SetPersistentDataPath(package.string());
    Engine::Runtime::Get().UseSteppedClock();
    Tovela::UpdateManager::Instance()->localVersionInfo = Tovela::GloablVersionTool::ReadLocalVersion(package.string()).value_or(nullptr);
    Tovela::AssetBundleMgr::LoadABPath = package.string();
    if (!Tovela::AssetBundleMgr::Initialize()) {
        std::fprintf(stderr, "no bundle manifest in %s\n", package.c_str());
        return 1;
    }

    std::vector<std::string> bundles = BundleNames();
    long before = PeakKb(RUSAGE_SELF);
    double cpuStart = CpuSeconds(RUSAGE_SELF);
    auto start = Clock::now();
    int loaded = 0;
    for (size_t i = 0; i < bundles.size(); ++i)
        loaded += Tovela::AssetBundleMgr::GetAsset<Engine::Sprite>(bundles[i], "icon", "R" + std::to_string(i)) != nullptr;
    double open = std::chrono::duration<double>(Clock::now() - start).count();
    auto releaseStart = Clock::now();
    for (size_t i = 0; i < bundles.size(); ++i) Tovela::AssetBundleMgr::ReleaseRequester("R" + std::to_string(i));
    double release = std::chrono::duration<double>(Clock::now() - releaseStart).count();
    double cpu = CpuSeconds(RUSAGE_SELF) - cpuStart;
    long peak = PeakKb(RUSAGE_SELF);
    if (loaded != static_cast<int>(bundles.size()) || !Tovela::AssetBundleMgr::LoadedAssetBundles().empty()) {
        std::fprintf(stderr, "loaded %d of %zu assets; %zu bundles left open\n", loaded, bundles.size(),
                     Tovela::AssetBundleMgr::LoadedAssetBundles().size());
        return 1;
    }

    double n = static_cast<double>(bundles.size());
    double ours = (open + release) / n * 1e6, theirs = cat / n * 1e6;
    std::printf("bundles: %zu (%d shared, %d depending on one of them), one picture taken from each\n",
                bundles.size(), kShared, kLeaves);
    std::printf("asset bundle manager: %8.1f us per bundle (open + asset %.3f s, release %.3f s)\n", ours, open, release);
    std::printf("cat of the same files: %7.1f us per bundle (%.3f s)\n", theirs, cat);
    std::printf("ratio (ours / cat): %.1f\n", theirs > 0 ? ours / theirs : 0.0);
    std::printf("cpu time per bundle: ours %.1f us, cat %.1f us, ratio %.1f\n", cpu / n * 1e6, catCpu / n * 1e6,
                catCpu > 0 ? cpu / catCpu : 0.0);
    if (catPeak >= 0)
        std::printf("peak memory: ours %ld KB (%ld KB before opening), cat %ld KB\n", peak, before, catPeak);
    else
        std::printf("peak memory: ours %ld KB (%ld KB before opening), cat n/a (no /usr/bin/time)\n", peak, before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "generate") return Generate(argv[2]);
    if (argc == 3 && std::string(argv[1]) == "measure") return Measure(argv[2]);
    std::fprintf(stderr, "usage: bench_resources generate DIR | measure PACKAGE\n");
    return 2;
}
