/*
 * Builds small sample packages on disk, publishes them to a server tree in the test's own
 * directory, and checks which files land in which version folder. Data runs from Src() through
 * BuildVersion into Out(), and from there through Publish into Platform(), where versions.csv
 * records the folder of a path and version.txt lists the version of a channel. Out() holds one
 * package at a time, so a version has to be built before it can be published, and building the
 * next one replaces it. The remaining tests feed in tampered manifests, changed package files and
 * bad target paths, and check that publishing fails without leaving output behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "ContentSource.h"
#include "PackageBuilder.h"
#include "Publisher.h"
#include "launch/ChannelVersion.h"
#include "launch/VersionInfo.h"
#include "pack/PackFixture.h"

using namespace Tovela::Pack;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

namespace {

class PublisherTest : public Tovela::Test::PackTest {
protected:
    // ASSERT_TRUE returns from this helper only. After a failed build the calling test runs on,
    // and its next Publish works with whatever Out() then holds.
    void BuildVersion(const std::string& version) {
        Diagnostics d;
        auto plan = ContentSource::Scan(Src().string(), {version, "", {}}, d);
        ASSERT_TRUE(plan && PackageBuilder::Build(*plan, Out().string(), {}, d)) << ::testing::PrintToString(d.errors);
    }
    // With channels left empty, the channel comes from the package: the first test passes none and
    // finds 10000, the number in config.json, in version.txt.
    bool Publish(PublishSummary* summary, Diagnostics& d, std::vector<int32_t> channels = {}) {
        return Publisher::Publish(Out().string(), Server().string(), {"Android", channels, "", 0, nullptr}, d, summary);
    }
    fs::path Server() const { return dir_.path() / "server"; }
    fs::path Platform() const { return Server() / "version/Android"; }

    // Directory iteration has no fixed order, so the names are sorted before they are compared
    // with a literal list. The paths are relative to dir with forward slashes. The iterator throws
    // if dir does not exist.
    static Names FilesIn(const fs::path& dir) {
        Names out;
        for (auto& e : fs::recursive_directory_iterator(dir))
            if (e.is_regular_file()) out.push_back(e.path().lexically_relative(dir).generic_string());
        std::sort(out.begin(), out.end());
        return out;
    }
    // Maps a file path to the version folder that holds its bytes, as the published manifest
    // states it. Looking up an unlisted path with [] gives an empty folder and so fails a
    // comparison; use count() to test for absence.
    std::map<std::string, std::string> FoldersOf(const std::string& version) {
        auto parsed = Tovela::VersionInfo::Parse(Read(Platform() / version / "versions.csv"), false);
        EXPECT_TRUE(parsed.ok()) << parsed.error;
        std::map<std::string, std::string> folders;
        for (const auto& r : parsed.info->FileInfos()) folders[r->path] = r->version;
        return folders;
    }
};

}  // namespace

TEST_F(PublisherTest, ASecondPublishUploadsOnlyWhatChanged) {
    WriteSampleTree();
    BuildVersion("1.0.0");
    Diagnostics d;
    PublishSummary first;
    ASSERT_TRUE(Publish(&first, d)) << ::testing::PrintToString(d.errors);
    EXPECT_EQ(first.uploaded, 10u);
    EXPECT_EQ(first.previous, "");

    Write("lua/Game_Keno/Rules.lua", "return { rows = 10 }\n");
    Write("files/new.txt", "new");
    fs::remove(Src() / "files/data/table.json");
    Write("config.json", R"({"channel": 10000, "gameParam": "all"})");
    BuildVersion("1.0.1");
    PublishSummary second;
    ASSERT_TRUE(Publish(&second, d)) << ::testing::PrintToString(d.errors);
    EXPECT_TRUE(d.warnings.empty()) << ::testing::PrintToString(d.warnings);
    EXPECT_EQ(second.previous, "1.0.0");
    // Of the 10 files uploaded first, table.json is gone and config.bytes and luabytes/game_keno
    // changed, which leaves 7. The new versions.csv is in neither count.
    EXPECT_EQ(second.kept, 7u);

    // config.bytes carries the version, so it changes with every version.
    EXPECT_EQ(FilesIn(Platform() / "1.0.1"), (Names{"config.bytes", "luabytes/game_keno", "new.txt", "versions.csv"}));
    auto folders = FoldersOf("1.0.1");
    EXPECT_EQ(folders["luabytes/game_keno"], "1.0.1");
    EXPECT_EQ(folders["lobby/common"], "1.0.0");
    EXPECT_EQ(folders.count("data/table.json"), 0u);
    // A client finds a file at folder/path below the platform, so a row pointing at a folder
    // without that file would be a broken download.
    for (const auto& [path, folder] : folders) EXPECT_TRUE(fs::exists(Platform() / folder / path)) << path;

    auto read = Tovela::ChannelVersion::ParseList(Read(Platform() / "version.txt"));
    ASSERT_TRUE(read) << read.error();
    std::vector<Tovela::ChannelVersion> list = *read;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].channel, 10000);
    EXPECT_EQ(list[0].version, "1.0.1");

    // A third version compares with 1.0.1 and still points unchanged files at 1.0.0.
    Write("files/new.txt", "newer");
    BuildVersion("1.0.2");
    PublishSummary third;
    ASSERT_TRUE(Publish(&third, d, {10000, 10001})) << ::testing::PrintToString(d.errors);
    EXPECT_EQ(FilesIn(Platform() / "1.0.2"), (Names{"config.bytes", "new.txt", "versions.csv"}));
    // An unchanged file keeps the folder from its row in the previous manifest, not the previous
    // version's number: game_keno stays at 1.0.1 while lobby/common stays at 1.0.0.
    EXPECT_EQ(FoldersOf("1.0.2")["luabytes/game_keno"], "1.0.1");
    EXPECT_EQ(FoldersOf("1.0.2")["lobby/common"], "1.0.0");
    read = Tovela::ChannelVersion::ParseList(Read(Platform() / "version.txt"));
    ASSERT_TRUE(read) << read.error();
    list = *read;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].channel, 10001);
    EXPECT_EQ(list[1].version, "1.0.2");

    // The same package again changes nothing but the channel list; other content under the same
    // version is refused.
    PublishSummary again;
    ASSERT_TRUE(Publish(&again, d));
    EXPECT_TRUE(again.alreadyPublished);
    Write("files/new.txt", "different");
    BuildVersion("1.0.2");
    // A fresh Diagnostics, because d has been passed to the earlier calls and exactly one error is
    // expected from this one.
    Diagnostics refused;
    EXPECT_FALSE(Publish(&again, refused));
    ASSERT_EQ(refused.errors.size(), 1u);
    EXPECT_NE(refused.errors[0].find("already published with other content"), std::string::npos);
}

TEST_F(PublisherTest, FileMissingFromItsEarlierFolderIsUploadedAgain) {
    WriteSampleTree();
    BuildVersion("1.0.0");
    Diagnostics d;
    ASSERT_TRUE(Publish(nullptr, d));
    // lobby/common does not change between the builds, so 1.0.1 would normally point back at
    // 1.0.0. With the old copy deleted, the file has to be stored again under 1.0.1, and the
    // publish succeeds with a warning.
    fs::remove(Platform() / "1.0.0/lobby/common");
    Write("config.json", R"({"channel": 10000, "gameParam": "all"})");
    BuildVersion("1.0.1");
    ASSERT_TRUE(Publish(nullptr, d));
    EXPECT_EQ(FoldersOf("1.0.1")["lobby/common"], "1.0.1");
    EXPECT_TRUE(fs::exists(Platform() / "1.0.1/lobby/common"));
    ASSERT_EQ(d.warnings.size(), 1u);
    EXPECT_NE(d.warnings[0].find("1.0.0/lobby/common: is missing or damaged"), std::string::npos);
}

// Manifests are outside input: a path or version folder that would lead out of the tree is
// refused before anything is written.
TEST_F(PublisherTest, ManifestsThatPointOutsideTheTreeAreRefused) {
    WriteSampleTree();
    BuildVersion("1.0.0");
    // A manifest starts with the package version, followed by rows whose first field is the path
    // and whose last is the version folder. The first two cases break the path, the third the
    // folder and the fourth the version line, and the fragment tells which check answered.
    struct Case {
        std::string manifest;  // written over the package's versions.csv
        const char* fragment;
    } cases[] = {
        {"1.0.0\n../../escape.txt,d41d8cd98f00b204e9800998ecf8427e,0,1.0.0\n", "\"..\" segment"},
        {"1.0.0\n/etc/passwd,d41d8cd98f00b204e9800998ecf8427e,0,1.0.0\n", "absolute path"},
        {"1.0.0\nok.txt,d41d8cd98f00b204e9800998ecf8427e,0,../..\n", "no folder name"},
        {"../1.0.0\nok.txt,d41d8cd98f00b204e9800998ecf8427e,0,1.0.0\n", "not a dotted version number"},
    };
    for (auto& c : cases) {
        Tovela::Test::WriteBytes(Out() / "versions.csv", Tovela::Test::Bytes(c.manifest));
        Diagnostics d;
        EXPECT_FALSE(Publish(nullptr, d)) << c.manifest;
        ASSERT_FALSE(d.errors.empty()) << c.manifest;
        EXPECT_NE(d.errors[0].find(c.fragment), std::string::npos) << d.errors[0];
        EXPECT_FALSE(fs::exists(dir_.path() / "escape.txt"));
        EXPECT_FALSE(fs::exists(Platform()));
    }
    Diagnostics d;
    EXPECT_FALSE(Publisher::Publish(Out().string(), Server().string(), {"../Android", {}, "", 0, nullptr}, d));
    EXPECT_FALSE(fs::exists(Server()));
    // A server tree inside the package would go with the package's next build.
    EXPECT_FALSE(Publisher::Publish(Out().string(), (Out() / "server").string(), {"Android", {}, "", 0, nullptr}, d));
    EXPECT_FALSE(fs::exists(Out() / "server"));
}

TEST_F(PublisherTest, PackageFileThatNoLongerMatchesItsRecordIsNotPublished) {
    WriteSampleTree();
    BuildVersion("1.0.0");
    // Changes the file after the build, so versions.csv still describes the old bytes.
    Tovela::Test::WriteBytes(Out() / "data/table.json", Tovela::Test::Bytes("{ }"));
    Diagnostics d;
    EXPECT_FALSE(Publish(nullptr, d));
    ASSERT_EQ(d.errors.size(), 1u);
    EXPECT_NE(d.errors[0].find("data/table.json: does not match its record"), std::string::npos) << d.errors[0];
    EXPECT_FALSE(fs::exists(Platform() / "1.0.0"));
    // The channel list must not name a version whose files were never stored.
    EXPECT_FALSE(fs::exists(Platform() / "version.txt"));
}
