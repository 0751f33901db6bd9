/*
 * Checks two promises of BundleWriter: equal sources give byte-identical archives, and a failed
 * write leaves the existing file alone. Sources are real files in a scratch folder, so their
 * times, modes and order can be varied between two builds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/bundle/BundleFixtures.h"
#include "platform/bundle/BundleWriter.h"

using namespace Engine;
using Tovela::Test::Bytes;
using Tovela::Test::ReadBytes;
using Tovela::Test::ScratchDir;
using Tovela::Test::WriteBytes;

namespace fs = std::filesystem;

namespace {

// The C library keeps the zone it has read, so tzset is needed to make the changed variable take
// effect.
void SetZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

// Adds the same three files forwards or backwards and returns the finished archive. Each direction
// has its own output name, so both files remain for the count at the end.
std::vector<uint8_t> Build(const ScratchDir& dir, bool reversed) {
    BundleWriter w("game_keno/atlas");
    std::vector<std::string> names{"assets/b.txt", "assets/a.png", "assets/c.json"};
    if (reversed) std::reverse(names.begin(), names.end());
    for (const auto& n : names) w.AddEntryFromFile(n, dir / n);
    for (const auto& n : names) {
        BundleAssetInfo info;
        info.name = n;
        info.kind = AssetKind::TextAsset;
        info.entry = n;
        w.AddAsset(info);
    }
    std::string out = dir / (reversed ? "out/r" : "out/f");
    std::string error;
    EXPECT_TRUE(w.WriteToFile(out, &error)) << error;
    return ReadBytes(out);
}

}  // namespace

// Same sources, same bytes: whatever the order of adding, the files' times and modes, or the
// time zone of the machine that builds.
TEST(BundleWriter, SameSourcesGiveTheSameBytes) {
    ScratchDir dir;
    for (const char* n : {"assets/a.png", "assets/b.txt", "assets/c.json"})
        WriteBytes(dir / n, Bytes(std::string(n) + std::string(500, 'x')));
    // The text is copied at once because changing TZ may invalidate the pointer. Afterwards the
    // pointer only tells whether the variable was set.
    const char* oldZone = getenv("TZ");
    std::string saved = oldZone ? oldZone : "";

    SetZone("UTC");
    auto first = Build(dir, false);
    fs::last_write_time(dir / "assets/b.txt", fs::file_time_type::clock::now() - std::chrono::hours(48));
    fs::permissions(dir / "assets/c.json", fs::perms::owner_read);
    // Zip entries traditionally carry local time, so a zone eight hours ahead would change the
    // bytes if the clock or file times got in.
    SetZone("Asia/Shanghai");
    auto second = Build(dir, true);
    if (oldZone) SetZone(saved.c_str());
    else {
        unsetenv("TZ");
        tzset();
    }

    // ReadBytes gives an empty vector for a missing file, and two missing archives would compare
    // as equal.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // libzip's temporary files are gone once the archives are in place.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator{}), 2);
}

TEST(BundleWriter, FailedWriteNamesTheFileAndKeepsWhatWasThere) {
    ScratchDir dir;
    BundleWriter w("x");
    // The source does not exist, but the failure is reported only by WriteToFile.
    w.AddEntryFromFile("assets/gone.txt", dir / "gone.txt");
    std::string error;
    WriteBytes(dir / "x", Bytes("old"));
    EXPECT_FALSE(w.WriteToFile(dir / "x", &error));
    EXPECT_NE(error.find(dir / "gone.txt"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(dir / "x"), Bytes("old"));
}
