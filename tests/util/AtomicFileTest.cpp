#include "util/AtomicFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TempDir.h"

namespace Tovela {
namespace {

size_t EntriesIn(const std::string& dir) {
    size_t n = 0;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir)) n += e.is_regular_file() ? 1 : 0;
    return n;
}

TEST(AtomicFile, ReplacesTheTargetAndLeavesNoTemporaryFile) {
    Testing::TempDir dir;
    std::string target = dir / "a/b/file.bin";
    ASSERT_TRUE(AtomicFile::Write(target, "old").ok());
    ASSERT_TRUE(AtomicFile::WriteDurable(target, "new bytes").ok());
    EXPECT_EQ(Testing::ReadFile(target), "new bytes");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

TEST(AtomicFile, AFailedWriteLeavesTheTargetAndNoTemporaryFile) {
    Testing::TempDir dir;
    // A folder where the file should go: the rename fails, whoever runs the test.
    Testing::WriteFile(dir / "target/inside", "old");
    Status written = AtomicFile::Write(dir / "target", "new");
    EXPECT_FALSE(written);
    EXPECT_NE(written.error().find("rename"), std::string::npos);
    EXPECT_EQ(Testing::ReadFile(dir / "target/inside"), "old");
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
}

// A batch large enough to be flushed on the helper thread while more files land, and the rest
// at the barrier: afterwards nothing is pending and every file holds its bytes (a file may be
// replaced while its batch is being flushed).
TEST(AtomicFile, ManyLandedFilesAreAllFlushedByTheBarrier) {
    Testing::TempDir dir;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 700; ++i)
            ASSERT_TRUE(AtomicFile::Write(dir / ("f/" + std::to_string(i % 600)), std::to_string(i + round)).ok());
        AtomicFile::SyncWritten();
        EXPECT_EQ(AtomicFile::PendingSyncCount(), 0u);
    }
    for (int i = 0; i < 600; ++i) {
        const int last = i < 100 ? i + 600 : i;
        EXPECT_EQ(Testing::ReadFile(dir / ("f/" + std::to_string(i))), std::to_string(last + 1));
    }
    EXPECT_EQ(EntriesIn(dir.path()), 600u);
}

TEST(AtomicFile, SweepRemovesOnlyLeftoversOfOtherProcesses) {
    Testing::TempDir dir;
    Testing::WriteFile(dir / "x/f.tvpart-1-3", "dead");
    std::string mine = AtomicFile::TempPathFor(dir / "x/g");
    Testing::WriteFile(mine, "live");
    Testing::WriteFile(dir / "x/keep", "content");
    EXPECT_EQ(AtomicFile::SweepStale(dir.path()), 1);
    EXPECT_TRUE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(dir / "x/keep"));
}

// Descriptors this process holds on files below `dir` that are gone from it.
size_t HeldDeletedFilesBelow(const std::string& dir) {
    size_t n = 0;
    std::error_code ec;
    for (auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
        if (!ec && target.rfind(dir, 0) == 0 && target.find("(deleted)") != std::string::npos) ++n;
    }
    return n;
}

// A large file that a write replaces is held open across the rename and let go on a helper
// thread; whatever is replaced, the new bytes are there at once and nothing stays held.
TEST(AtomicFile, ReplacedLargeFilesAreLetGoAndOddTargetsDoNotHold) {
    Testing::TempDir dir;
    const std::string target = dir / "big.bin";
    for (char c : std::string("abc")) {
        const std::string bytes(2u << 20, c);
        ASSERT_TRUE(AtomicFile::WriteDurable(target, bytes).ok());
        EXPECT_EQ(Testing::ReadFile(target), bytes);
    }
    // A pipe where the file goes: holding it must not wait for a writer at its other end.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(AtomicFile::Write(dir / "pipe", "bytes").ok());
    EXPECT_EQ(Testing::ReadFile(dir / "pipe"), "bytes");
    // The helper closes what it holds soon after; wait a bounded time for it.
    for (int i = 0; i < 200 && HeldDeletedFilesBelow(dir.path()) > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(HeldDeletedFilesBelow(dir.path()), 0u);
}

}  // namespace
}  // namespace Tovela
