/*
 * Checks the functions that decide whether the packaged files must be copied and those that read,
 * save and merge the local manifest, versions.csv. The tool keeps the current manifests in static
 * fields, so one call affects the next. A local read that stops at a bad line still leaves the
 * records before it there, while a remote manifest replaces the old one only after it has parsed
 * completely.
 */
#include <gtest/gtest.h>

#include "LaunchFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"

namespace Tovela::Test {
namespace {

class GloablVersionToolTest : public LaunchTest {};

TEST_F(GloablVersionToolTest, NeedCopyAnswersFromFilesMarkerAndVersions) {
    // One row describes what is installed, the stored marker and the versions the manager knows. A
    // null text and an empty one differ: a null copyVersion means that no marker is stored, ""
    // that an empty one is.
    struct Case {
        const char* name;
        bool config, manifest;
        const char* manifestText;  // null: a normal manifest of `local`
        const char* local;
        const char* copyVersion;   // null: no marker
        const char* resVersion;
        bool expected;
        const char* shippedVersion = "";  // "": the package's version is the installed configuration's
    };
    // Versions compare by number: as text "1.10.0" sorts before "1.2.0" and the upgrade would be
    // missed. In the last two rows the marker 1.0.0 is held against the shipped version, not
    // against resVersion. With 1.0.0 shipped nothing is copied although resVersion is 1.0.1, and
    // with 1.1.0 shipped the copy is due.
    const Case cases[] = {
        {"nothing installed", false, false, nullptr, "1.0.0", "1.0.0", "1.0.0", true},
        {"no manifest", true, false, nullptr, "1.0.0", "1.0.0", "1.0.0", true},
        {"unreadable first line", true, true, "\n", "1.0.0", "1.0.0", "1.0.0", true},
        {"no marker", true, true, nullptr, "1.0.0", nullptr, "1.0.0", true},
        {"current", true, true, nullptr, "1.0.0", "1.0.0", "1.0.0", false},
        {"installed is newer", true, true, nullptr, "1.3.0", "1.0.0", "1.0.0", false},
        {"app upgrade, numeric order", true, true, nullptr, "1.10.0", "1.2.0", "1.10.0", true},
        {"shipped newer than installed", true, true, nullptr, "1.0.0", "", "1.0.1", true},
        {"no shipped version", true, true, nullptr, "1.0.0", "1.0.0", "", true},
        {"installed version not a number", true, true, nullptr, "beta", "1.0.0", "1.0.0", true},
        // An update replaced the installed configuration; the package still ships 1.0.0.
        {"after an update", true, true, nullptr, "1.0.1", "1.0.0", "1.0.1", false, "1.0.0"},
        {"app upgrade after an update", true, true, nullptr, "1.0.1", "1.0.0", "1.0.1", true, "1.1.0"},
    };
    for (const auto& c : cases) {
        // Files, preferences and runtime state of the previous row are cleared first, since a
        // leftover marker or manifest could change the answer.
        Engine::Runtime::Get().Reset();
        Engine::PlayerPrefs::DeleteAll();
        std::filesystem::remove_all(Persistent());
        std::filesystem::create_directories(Persistent());
        // An empty object is enough, because the versions are set on the manager below.
        if (c.config) WriteBytes(Persistent() + "/config.bytes", "{}");
        if (c.manifest)
            WriteBytes(Persistent() + "/versions.csv", c.manifestText ? c.manifestText : ManifestCsv(c.local, {}));
        if (c.copyVersion) Engine::PlayerPrefs::SetString("copyVersion", c.copyVersion);
        auto scene = FirstScene::Build(false);
        scene.manager->resVersion = c.resVersion;
        scene.manager->shippedVersion = c.shippedVersion;
        EXPECT_EQ(GloablVersionTool::NeedCopy(), c.expected) << c.name;
    }
}

TEST_F(GloablVersionToolTest, NeedCopyLogsItsReasonsWhenTheSwitchIsOn) {
    auto scene = FirstScene::Build(false);
    scene.manager->resVersion = "1.0.0";
    Engine::Log::Capture log;
    EXPECT_TRUE(GloablVersionTool::NeedCopy());
    EXPECT_TRUE(log->Contains("config.bytes不存在，需要拷贝"));
    WriteBytes(Persistent() + "/config.bytes", "{}");
    // With both files present the second call gets as far as comparing versions and looking for
    // the marker, which is not set here, so both messages must appear.
    WriteBytes(Persistent() + "/versions.csv", ManifestCsv("0.9.0", {}));
    EXPECT_TRUE(GloablVersionTool::NeedCopy());
    EXPECT_TRUE(log->Contains("外部版本是0.9.0 app内部版本是1.0.0"));
    EXPECT_TRUE(log->Contains("没有copyVersion 需要拷贝"));
}

TEST_F(GloablVersionToolTest, SavedManifestReadsBackWithItsByteOrderMark) {
    VersionInfo info;
    info.version = "2.0.0";
    info.AddFileInfo(std::make_shared<VersionFileInfo>("a/b", "m1", 3, "1.0.0"));
    ASSERT_TRUE(GloablVersionTool::SaveLocalVersion(info));
    std::string bytes = ReadBytes(Persistent() + "/versions.csv");
    EXPECT_EQ(bytes.substr(0, 3), std::string(CsvText::kBom));

    auto read = GloablVersionTool::ReadLocalVersion(Persistent()).value_or(nullptr);
    ASSERT_TRUE(read);
    // The caller gets the very object the tool keeps, not a copy, so a change through one pointer
    // shows through the other.
    EXPECT_EQ(read, GloablVersionTool::localVersionInfo);
    EXPECT_EQ(read->version, "2.0.0");
    EXPECT_EQ(read->FileInfos().at(0)->path, "a/b");
}

TEST_F(GloablVersionToolTest, AManifestOfManyPiecesIsSavedAndReadBackByteForByte) {
    // Larger than one piece of the saver and of the reader, with a record that needs quotes.
    VersionInfo info;
    info.version = "3.0.0";
    // A record takes about 58 bytes, so 40000 of them come to roughly 2.3 million, above the 2 MiB
    // asserted below. Record 20000 has a comma in its path, which would split the field if it were
    // not quoted.
    for (int i = 0; i < 40000; ++i)
        info.AddFileInfo(std::make_shared<VersionFileInfo>("lobby/f" + std::to_string(i) + (i == 20000 ? ",odd" : ""),
                                                           std::string(32, 'a' + i % 26), i, "1.0." + std::to_string(i % 5)));
    const std::string expected = std::string(CsvText::kBom) + info.CreateCsvFile();
    // Guards the test itself: with shorter records it could pass without crossing a piece
    // boundary.
    ASSERT_GT(expected.size(), 2u << 20);
    ASSERT_TRUE(GloablVersionTool::SaveLocalVersion(info));
    EXPECT_EQ(ReadBytes(Persistent() + "/versions.csv"), expected);
    auto read = GloablVersionTool::ReadLocalVersion(Persistent()).value_or(nullptr);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(CsvText::kBom) + read->CreateCsvFile(), expected);
    EXPECT_EQ(read->GetVersionFileInfo("lobby/f20000,odd")->size, 20000u);
}

TEST_F(GloablVersionToolTest, ABadLocalLineFailsButKeepsTheRecordsBeforeIt) {
    WriteBytes(Persistent() + "/versions.csv", "1.0.0\na,m,1\nb,m,x\nc,m,3\n");
    auto read = GloablVersionTool::ReadLocalVersion(Persistent());
    EXPECT_FALSE(read);
    EXPECT_NE(read.error().find("line 3"), std::string::npos) << read.error();
    ASSERT_TRUE(GloablVersionTool::localVersionInfo);
    EXPECT_EQ(GloablVersionTool::localVersionInfo->RecordCount(), 1u);

    // A remote manifest, by contrast, replaces the old one only when it is whole.
    auto before = GloablVersionTool::ToRemoteVersionInfo("1.0.0\na,m,1\n").value_or(nullptr);
    ASSERT_TRUE(before);
    // The record has no size field, so the whole text is refused.
    EXPECT_FALSE(GloablVersionTool::ToRemoteVersionInfo("2.0.0\nb,m\n"));
    EXPECT_EQ(GloablVersionTool::remoteVersionInfo, before);
}

// The update check starts the read when it sends its first request and takes it when the
// version list arrives: the answer is the one a read at that moment would give.
TEST_F(GloablVersionToolTest, AReadStartedAheadAnswersAsAReadThenWould) {
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool ok;
        size_t kept;  // records in the version tool afterwards
        const char* error;
    };
    const Case cases[] = {
        {"whole", "1.0.0\na,m,1\nb,m,2\n", true, 2, ""},
        {"missing", nullptr, false, 0, "cannot read"},
        {"bad third line", "1.0.0\na,m,1\nb,m,x\nc,m,3\n", false, 1, "line 3"},
    };
    for (const auto& c : cases) {
        // Drops the manifest of the previous row, so that the count below shows what this read
        // left behind. The missing file could not give 0 otherwise.
        GloablVersionTool::Clear();
        std::filesystem::remove(Persistent() + "/versions.csv");
        if (c.text) WriteBytes(Persistent() + "/versions.csv", c.text);
        auto pending = GloablVersionTool::StartReadLocalVersion(Persistent());
        ASSERT_TRUE(pending.started()) << c.name;
        auto read = pending.Take();
        EXPECT_EQ(read.ok(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(*read, GloablVersionTool::localVersionInfo) << c.name;
        } else {
            EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
        }
        const size_t kept = GloablVersionTool::localVersionInfo ? GloablVersionTool::localVersionInfo->RecordCount() : 0;
        EXPECT_EQ(kept, c.kept) << c.name;
    }
    // Its index is built with it.
    WriteBytes(Persistent() + "/versions.csv", "1.0.0\na,m,1\nb,m,2\n");
    auto read = GloablVersionTool::StartReadLocalVersion(Persistent()).Take().value_or(nullptr);
    ASSERT_TRUE(read);
    // No CreateDict call comes before this, so the index must come from the read.
    EXPECT_EQ(read->infoDict().size(), 2u);
    EXPECT_EQ(read->GetVersionFileInfo("b")->size, 2u);
}

// A game download that merged into the local manifest while the read ran: its manifest is the
// answer, as the helper's copy of the file may predate the merge.
TEST_F(GloablVersionToolTest, AManifestMergedWhileAReadRanIsTheAnswer) {
    WriteBytes(Persistent() + "/versions.csv", "1.0.0\na,m,1\n");
    auto pending = GloablVersionTool::StartReadLocalVersion(Persistent());
    // The merge happens before Take, so the outcome does not depend on whether the helper has
    // already finished reading.
    GloablVersionTool::UpdateLocalVersion(std::make_shared<VersionFileInfo>("game_x/f", "g", 5, "1.0.1"));
    // Comparing pointers proves that this same object is returned and kept, not one with equal
    // content.
    const VersionInfoPtr merged = GloablVersionTool::localVersionInfo;
    auto read = pending.Take().value_or(nullptr);
    EXPECT_EQ(read, merged);
    EXPECT_EQ(GloablVersionTool::localVersionInfo, merged);
    ASSERT_TRUE(read->GetVersionFileInfo("game_x/f"));
}

TEST_F(GloablVersionToolTest, ReplacedFilesLeaveTheManifestOnDiskFirst) {
    VersionInfo local;
    local.version = "1.0.0";
    local.AddFileInfo(std::make_shared<VersionFileInfo>("keep", "k", 1, "1.0.0"));
    local.AddFileInfo(std::make_shared<VersionFileInfo>("change", "old", 1, "1.0.0"));
    ASSERT_TRUE(GloablVersionTool::SaveLocalVersion(local));
    // One entry replaces an installed record and the other has no local record, so leaving out the
    // listed paths takes one record from the two.
    VersionFileQueue replacing{std::make_shared<VersionFileInfo>("change", "new", 2, "2.0.0"),
                               std::make_shared<VersionFileInfo>("added", "n", 2, "2.0.0")};
    // Saved before the new files land, the manifest makes no claim about a file being replaced,
    // even if the run stops halfway.
    ASSERT_TRUE(GloablVersionTool::SaveLocalVersionExcept(local, replacing));
    auto onDisk = VersionInfo::Parse(ReadBytes(Persistent() + "/versions.csv"), true);
    ASSERT_TRUE(onDisk.ok());
    ASSERT_EQ(onDisk.info->RecordCount(), 1u);
    EXPECT_EQ(onDisk.info->Record(0).path, "keep");
    EXPECT_EQ(local.RecordCount(), 2u);  // memory keeps both
}

}  // namespace
}  // namespace Tovela::Test
