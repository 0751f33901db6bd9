// The content build at game scale: 5,000 files of mixed sizes, 200 MB in all.
//
// Prints the MD5 of every file through FileTool beside md5sum over the same files in the same
// run (both one file at a time on one thread, page cache warm for both), and the time of a whole
// package build (bundles, Lua bundles, loose files, manifests) on one worker and on all cores.
// Figures only: nothing here fails on speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ContentSource.h"
#include "PackageBuilder.h"
#include "util/FileTool.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kFiles = 5000;
constexpr uint64_t kTotalBytes = 200'000'000;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Half of each file repeats a short pattern (compresses), half is noise (does not), as content
// of pictures, sounds and tables mixes both.
void WriteFile(const fs::path& path, uint64_t size, std::mt19937_64& rng) {
    fs::create_directories(path.parent_path());
    std::vector<char> bytes(size);
    for (uint64_t i = 0; i < size; ++i) bytes[i] = (i / 4096) % 2 ? static_cast<char>(rng()) : static_cast<char>("tovela"[i % 6]);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
}

// Sizes: most files small, some medium, a few large, scaled so the sum is kTotalBytes.
std::vector<uint64_t> Sizes(std::mt19937_64& rng) {
    std::vector<double> raw(kFiles);
    std::lognormal_distribution<double> dist(9.0, 1.6);
    double sum = 0;
    for (auto& r : raw) sum += (r = dist(rng));
    std::vector<uint64_t> sizes(kFiles);
    uint64_t given = 0;
    for (int i = 0; i < kFiles; ++i) sizes[i] = std::max<uint64_t>(1, static_cast<uint64_t>(raw[i] / sum * kTotalBytes));
    for (int i = 500; i < kFiles; ++i) given += sizes[i];
    // The first 500 are Lua scripts, written apart; what they leave goes to the largest data file.
    auto largest = std::max_element(sizes.begin() + 500, sizes.end());
    if (given < kTotalBytes) *largest += kTotalBytes - given;
    return sizes;
}

std::vector<std::string> MakeTree(const fs::path& src) {
    std::mt19937_64 rng(20260101);
    auto sizes = Sizes(rng);
    std::vector<std::string> files;
    std::ofstream(src / "config.json") << R"({"channel": 10000, "version": "1.0.0", "gameParam": "all"})";
    for (int b = 0; b < 40; ++b) {
        fs::path dir = src / ("bundles/game_" + std::to_string(b % 8) + "/part" + std::to_string(b));
        fs::create_directories(dir);
        std::ofstream(dir / "bundle.json") << "{}";
    }
    for (int i = 0; i < kFiles; ++i) {
        fs::path p;
        if (i < 500) {
            p = src / ("lua/Game_" + std::to_string(i % 10) + "/m" + std::to_string(i) + ".lua");
            fs::create_directories(p.parent_path());
            std::ofstream(p) << "local t = {}\nfor i = 1, 10 do t[i] = i * " << i << " end\nreturn t\n";
        } else if (i < 2500) {
            int b = i % 40;
            p = src / ("bundles/game_" + std::to_string(b % 8) + "/part" + std::to_string(b) + "/d" + std::to_string(i) + ".bytes");
            WriteFile(p, sizes[i], rng);
        } else {
            p = src / ("files/f" + std::to_string(i % 50) + "/x" + std::to_string(i) + ".dat");
            WriteFile(p, sizes[i], rng);
        }
        files.push_back(p.string());
    }
    return files;
}

double HashWithFileTool(const std::vector<std::string>& files, std::vector<std::string>* digests) {
    auto start = Clock::now();
    digests->clear();
    for (const auto& f : files) digests->push_back(Tovela::FileTool::GetFileMd5(f).value());
    return Seconds(start);
}

double HashWithMd5sum(const fs::path& list, std::vector<std::string>* digests) {
    auto start = Clock::now();
    std::string command = "xargs -0 md5sum < '" + list.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    digests->clear();
    char line[8192];
    while (pipe && fgets(line, sizeof line, pipe)) digests->emplace_back(line, 32);
    if (pipe) pclose(pipe);
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path work = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "tovela-bench-pack";
    fs::path src = work / "src";
    fs::create_directories(src);
    auto files = MakeTree(src);
    uint64_t bytes = 0;
    for (const auto& f : files) bytes += fs::file_size(f);
    fs::path list = work / "files.list";
    {
        std::ofstream out(list, std::ios::binary);
        for (const auto& f : files) out << f << '\0';
    }
    std::printf("pack bench: %zu files, %.1f MB\n", files.size(), static_cast<double>(bytes) / 1e6);

    // Alternate the two a few times and keep each one's best, so neither pays for a cold cache.
    std::vector<std::string> ours, peer;
    double bestOurs = 1e9, bestPeer = 1e9;
    for (int round = 0; round < 3; ++round) {
        bestPeer = std::min(bestPeer, HashWithMd5sum(list, &peer));
        bestOurs = std::min(bestOurs, HashWithFileTool(files, &ours));
    }
    double mb = static_cast<double>(bytes) / 1e6;
    std::printf("md5 of every file  FileTool::GetFileMd5  %7.3f s  %7.1f MB/s\n", bestOurs, mb / bestOurs);
    std::printf("md5 of every file  md5sum                %7.3f s  %7.1f MB/s\n", bestPeer, mb / bestPeer);
    std::printf("md5 ratio (md5sum time / FileTool time)  %.2f\n", bestPeer / bestOurs);
    if (ours != peer) std::printf("WARNING: the digests differ from md5sum's\n");

    for (int jobs : {1, 0}) {
        Tovela::Pack::Diagnostics d;
        auto start = Clock::now();
        auto plan = Tovela::Pack::ContentSource::Scan(src.string(), {}, d);
        bool ok = plan && Tovela::Pack::PackageBuilder::Build(*plan, (work / "out").string(), {jobs, nullptr}, d);
        double t = Seconds(start);
        unsigned cores = jobs ? 1 : std::max(1u, std::thread::hardware_concurrency());
        std::printf("package build      %2u worker(s)           %7.3f s  %7.1f MB/s%s\n", cores, t, mb / t,
                    ok ? "" : "  (FAILED)");
        for (size_t i = 0; i < d.errors.size() && i < 5; ++i) std::printf("  %s\n", d.errors[i].c_str());
    }
    return 0;
}
