// The player's screenshots: pictures of given frames and of every N-th frame, at the screen's
// size, a frame the run never reached named at the end, and malformed requests refused.
#include "integration/demo/DemoFixture.h"

namespace Tovela::Test {

namespace {

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const fs::path& file) {
    std::string b = ReadFile(file);
    // A PNG has an 8-byte signature, then the first chunk's 4-byte length and 4-byte type, so
    // width sits at byte 16 and height at 20, and 24 bytes are needed. Anything else gives 0x0,
    // which never matches an expected size.
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) return {0, 0};
    // Joins four bytes, highest first. The casts keep a byte from 128 up from turning negative: 0,
    // 0, 0, 160 must give 160.
    auto be = [&](size_t at) {
        return (static_cast<uint8_t>(b[at]) << 24) | (static_cast<uint8_t>(b[at + 1]) << 16) |
               (static_cast<uint8_t>(b[at + 2]) << 8) | static_cast<uint8_t>(b[at + 3]);
    };
    return {static_cast<int>(be(16)), static_cast<int>(be(20))};
}

}  // namespace

TEST_F(DemoTest, ScreenshotsOfGivenFramesAndOfEveryNthFrame) {
    const fs::path tree = root_ / "game";
    Pack({kPack, "init", tree.string()});
    ASSERT_FALSE(HasFatalFailure());
    // With 12 frames, every sixth gives 6 and 12, the single request adds 10, and frame 50 is out
    // of reach, hence exit code 3.
    RunResult r = RunCommand({kPlayer, "--dev", tree.string(), "--cache", (root_ / "cache").string(), "--stepped",
                              "--frames", "12", "--screen", "90x160", "--screenshot-at",
                              "10:" + (root_ / "at/ten.png").string(), "--screenshot-at",
                              "50:" + (root_ / "never.png").string(), "--screenshot-every", "6", "--screenshot-dir",
                              (root_ / "every").string()},
                             root_);
    EXPECT_EQ(r.exitCode, 3) << r.all();
    // The test does not create "at" or "every"; the player has to.
    for (const fs::path& f : {root_ / "at/ten.png", root_ / "every/frame-000006.png", root_ / "every/frame-000012.png"})
        EXPECT_EQ(PngSize(f), std::make_pair(90, 160)) << f << "\n" << r.all();
    EXPECT_FALSE(fs::exists(root_ / "never.png"));
    EXPECT_TRUE(InOrder(r.out, {"frame 6: screenshot", "frame 10: screenshot " + (root_ / "at/ten.png").string(),
                                "frame 12: screenshot", "no screenshot " + (root_ / "never.png").string() +
                                                            ": the run ended after 12 frames, before frame 50"}))
        << r.all();

    // In turn: frame zero, a frame that is no number, no colon, and no file name after the colon.
    for (const char* bad : {"0:x.png", "ten:x.png", "12", "12:"}) {
        RunResult refused = RunCommand({kPlayer, "--dev", tree.string(), "--screenshot-at", bad}, root_);
        EXPECT_EQ(refused.exitCode, 2) << bad << "\n" << refused.all();
        EXPECT_NE(refused.err.find("--screenshot-at wants FRAME:FILE.png"), std::string::npos) << refused.all();
    }
}

}  // namespace Tovela::Test
