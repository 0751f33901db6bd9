#include "util/AtomicFile.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
}  // namespace Tovela
