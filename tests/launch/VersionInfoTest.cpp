#include "launch/VersionInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "util/CsvText.h"

namespace Tovela {
namespace {

VersionFileInfoPtr Rec(std::string path, std::string md5, uint64_t size = 10, std::string version = "1.0.0") {
    return std::make_shared<VersionFileInfo>(std::move(path), std::move(md5), size, std::move(version));
}

VersionInfo Manifest(std::string version, std::vector<VersionFileInfoPtr> records) {
    VersionInfo info;
    info.version = std::move(version);
    for (auto& r : records) info.AddFileInfo(r);
    return info;
}

std::vector<std::string> Paths(const VersionFileQueuePtr& q) {
    std::vector<std::string> out;
    if (q)
        for (auto& r : *q) out.push_back(r->path);
    return out;
}

TEST(VersionInfo, WrittenManifestReadsBackUnchanged) {
    // Fields that need quoting (comma, quote, empty, line breaks) survive as the dialect says.
    VersionInfo info = Manifest("1.2.0", {Rec("lobby/main", "aa11", 12, "1.2.0"), Rec("odd,name", "q\"uote", 0, "1.1.0"),
                                          Rec("no/version", "bb", 4294967295ull, "")});
    std::string text = info.CreateCsvFile();
    EXPECT_EQ(text,
              "1.2.0\nlobby/main,aa11,12,1.2.0\n\"odd,name\",\"q\"\"uote\",0,1.1.0\nno/version,bb,4294967295,\"\"\n");

    auto parsed = VersionInfo::Parse(std::string(CsvText::kBom) + text, true);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.info->RecordCount(), 3u);
    EXPECT_EQ(parsed.info->version, "1.2.0");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parsed.info->Record(i).path, info.Record(i).path);
        EXPECT_EQ(parsed.info->Record(i).md5, info.Record(i).md5);
        EXPECT_EQ(parsed.info->Record(i).size, info.Record(i).size);
        EXPECT_EQ(parsed.info->Record(i).version, info.Record(i).version);
    }
}

TEST(VersionInfo, LineBreaksInsideAFieldBecomeCommas) {
    std::string out;
    CsvText::AppendRecord(out, {"a\r\nb\rc\nd", "x"});
    EXPECT_EQ(out, "\"a,b,c,d\",x\n");
}

TEST(VersionInfo, ThreeFieldRecordsTakeTheHeaderVersionOnlyWhenLocal) {
    const std::string text = "2.0.0\r\na,m1,5\nb,m2,6,1.5.0\n";
    auto local = VersionInfo::Parse(text, true);
    auto remote = VersionInfo::Parse(text, false);
    ASSERT_TRUE(local.ok() && remote.ok());
    EXPECT_EQ(local.info->Record(0).version, "2.0.0");
    EXPECT_EQ(remote.info->Record(0).version, "");
    EXPECT_EQ(remote.info->Record(1).version, "1.5.0");
}

TEST(VersionInfo, ABlankLineEndsTheManifest) {
    auto parsed = VersionInfo::Parse("1.0.0\na,m,1\n\nb,m,2\n", true);
    ASSERT_TRUE(parsed.ok());
    ASSERT_EQ(parsed.info->RecordCount(), 1u);
    EXPECT_EQ(parsed.info->Record(0).path, "a");
}

TEST(VersionInfo, BadTextFailsAndKeepsTheRecordsBeforeIt) {
    struct Case {
        const char* text;
        bool hasInfo;
        size_t recordsKept;
    };
    const Case cases[] = {
        {"", false, 0},                           // nothing at all
        {"\n1.0.0\na,m,1\n", false, 0},           // empty first line
        {"1.0.0\na,m,1\nshort,record\n", true, 1},
        {"1.0.0\na,m,1\nb,m,12x\n", true, 1},     // size is not a number
        {"1.0.0\nb,m,-1\n", true, 0},
        {"1.0.0\nb,m,4294967296\n", true, 0},     // beyond 32 bits
        {"1.0.0\n\"open,m,1\n", true, 0},         // unterminated quote
    };
    for (const auto& c : cases) {
        auto parsed = VersionInfo::Parse(c.text, true);
        EXPECT_FALSE(parsed.ok()) << c.text;
        EXPECT_FALSE(parsed.error.empty()) << c.text;
        EXPECT_EQ(parsed.info != nullptr, c.hasInfo) << c.text;
        if (parsed.info) {
            EXPECT_EQ(parsed.info->RecordCount(), c.recordsKept) << c.text;
        }
    }
}

TEST(VersionInfo, DiffPicksMissingAndChangedRecordsAndAddsToTheTotal) {
    VersionInfo local = Manifest("1", {Rec("same", "m1"), Rec("changed", "abc"), Rec("gone", "x")});
    VersionInfo target = Manifest("2", {Rec("same", "m1", 1), Rec("changed", "ABC", 20), Rec("new", "n", 300)});
    uint64_t total = 5;
    auto q = local.Diff(target, false, total);
    // A digest differing only in letter case is a change: digests compare as exact strings.
    EXPECT_EQ(Paths(q), (std::vector<std::string>{"changed", "new"}));
    EXPECT_EQ(total, 325u);
    // The queue's records carry the target's values and are objects of their own.
    EXPECT_EQ(q->front()->md5, "ABC");
    EXPECT_EQ(q->front()->size, 20u);
    EXPECT_EQ(q->front()->version, "1.0.0");

    uint64_t unchanged = 7;
    EXPECT_EQ(target.Diff(target, false, unchanged), nullptr);
    EXPECT_EQ(unchanged, 7u);
}

TEST(VersionInfo, BaseDiffSkipsPerGameContentWhateverTheCase) {
    VersionInfo local;
    VersionInfo target = Manifest("2", {Rec("Game_Keno/atlas", "a"), Rec("LuaBytes/game_keno", "b"),
                                        Rec("lobby/blueprints/rig_lobby_keno", "c"), Rec("lobby/blueprints/rig_logo7", "d"),
                                        Rec("logo_big", "e"), Rec("lobby/main", "f"), Rec("luabytes/start", "g")});
    uint64_t total = 0;
    EXPECT_EQ(Paths(local.Diff(target, false, total)), (std::vector<std::string>{"lobby/main", "luabytes/start"}));
    total = 0;
    EXPECT_EQ(Paths(local.Diff(target, true, total)).size(), 7u);
    total = 0;
    EXPECT_EQ(Paths(local.DiffAll(target, total)).size(), 7u);
}

TEST(VersionInfo, DiffGameSelectsTheGameAndItsScriptsButNotItsLobbyArt) {
    VersionInfo local = Manifest("1", {Rec("game_keno/music", "same")});
    VersionInfo target = Manifest("2", {Rec("game_keno/atlas", "a"), Rec("game_keno/music", "same"),
                                        Rec("luabytes/game_keno", "b"), Rec("lobby/blueprints/rig_lobby_game_keno", "c"),
                                        Rec("game_slots/atlas", "d")});
    uint64_t total = 0;
    EXPECT_EQ(Paths(local.DiffGame(target, "game_keno", total)),
              (std::vector<std::string>{"game_keno/atlas", "luabytes/game_keno"}));
    EXPECT_EQ(total, 20u);
}

TEST(VersionInfo, IndexKeepsFirstSeenOrderAndLaterRecordsWin) {
    VersionInfo target = Manifest("2", {Rec("a", "1"), Rec("b", "2"), Rec("a", "3", 7)});
    VersionInfo local;
    uint64_t total = 0;
    auto q = local.Diff(target, false, total);
    EXPECT_EQ(Paths(q), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(q->front()->md5, "3");
    EXPECT_EQ(total, 17u);
}

TEST(VersionInfo, ALargeIndexFindsEveryPathAndARecordOutlivesItsManifest) {
    // Enough records for the index to grow many times; every tenth path appears twice.
    std::string text = "3.0.0\n";
    for (int i = 0; i < 5000; ++i) text += "dir" + std::to_string(i % 37) + "/f" + std::to_string(i) + ",m" + std::to_string(i) + ",1\n";
    for (int i = 0; i < 5000; i += 10) text += "dir" + std::to_string(i % 37) + "/f" + std::to_string(i) + ",again,2\n";
    auto parsed = VersionInfo::Parse(text, true);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    VersionFileInfoPtr kept;
    {
        VersionInfoPtr info = parsed.info;
        parsed.info.reset();
        info->CreateDict();
        EXPECT_EQ(info->infoDict().size(), 5000u);
        for (int i = 0; i < 5000; ++i) {
            auto r = info->GetVersionFileInfo("dir" + std::to_string(i % 37) + "/f" + std::to_string(i));
            ASSERT_TRUE(r) << i;
            EXPECT_EQ(r->md5, i % 10 == 0 ? "again" : "m" + std::to_string(i));
        }
        EXPECT_FALSE(info->GetVersionFileInfo("dir1/f0"));
        EXPECT_FALSE(info->GetVersionFileInfo(""));
        // Replaced where it first stood: a comparison lists the paths in first-seen order.
        uint64_t total = 0;
        auto all = VersionInfo().DiffAll(*info, total);
        ASSERT_EQ(all->size(), 5000u);
        EXPECT_EQ(all->at(10)->path, "dir10/f10");
        EXPECT_EQ(all->at(10)->md5, "again");
        EXPECT_EQ(all->at(11)->md5, "m11");
        kept = info->GetVersionFileInfo("dir5/f5");
    }
    EXPECT_EQ(kept->path, "dir5/f5");
    EXPECT_EQ(kept->version, "3.0.0");
}

// A comparison of large manifests runs in two halves of the target's entries at once. Whatever
// half the differences fall in, and with a repeated path whose records lie in both halves, the
// queue is the one a plain walk over the target gives, in order, with the same total.
TEST(VersionInfo, ALargeComparisonInTwoHalvesAnswersAsAPlainWalk) {
    constexpr int kRecords = 70000;
    struct Case {
        const char* name;
        bool firstHalf, secondHalf;  // whether records there differ
    };
    const Case cases[] = {{"both halves", true, true}, {"first only", true, false}, {"second only", false, true},
                          {"neither", false, false}};
    for (const auto& c : cases) {
        std::string localText = "1.0.0\n", targetText = "2.0.0\n";
        auto path = [](int i) { return (i % 3 == 0 ? "game_x/f" : "lobby/f") + std::to_string(i); };
        for (int i = 0; i < kRecords; ++i) {
            const bool first = i < kRecords / 2;
            const bool differs = i % 7 == 0 && (first ? c.firstHalf : c.secondHalf);
            const bool missing = i % 11 == 0 && (first ? c.firstHalf : c.secondHalf);
            if (!missing) localText += path(i) + ",m" + std::to_string(i) + "," + std::to_string(i) + "\n";
            targetText += path(i) + "," + (differs ? "n" : "m") + std::to_string(i) + "," + std::to_string(i) + "\n";
        }
        // The first record's path again at the end: it keeps its place, with this record.
        if (c.secondHalf) targetText += path(1) + ",late,5\n";
        auto local = VersionInfo::Parse(localText, true).info;
        auto target = VersionInfo::Parse(targetText, false).info;
        ASSERT_TRUE(local && target) << c.name;

        // The plain walk: paths in first-seen order, each with its last record.
        std::vector<std::string> order;
        std::unordered_map<std::string, VersionRecord> last;
        for (const VersionRecord r : target->records())
            if (last.insert_or_assign(std::string(r.path), r).second) order.emplace_back(r.path);
        for (bool base : {false, true}) {
            std::vector<std::string> expected;
            uint64_t expectedTotal = 1;
            for (const auto& p : order) {
                if (base && p.rfind("game_", 0) == 0) continue;
                const VersionRecord& r = last.at(p);
                auto mine = local->FindRecord(p);
                if (mine && mine->md5 == r.md5) continue;
                expected.push_back(p + "=" + std::string(r.md5));
                expectedTotal += r.size;
            }
            uint64_t total = 1;  // added to, never reset
            auto queue = base ? local->Diff(*target, false, total) : local->DiffAll(*target, total);
            std::vector<std::string> got;
            if (queue)
                for (const auto& r : *queue) got.push_back(r->path + "=" + r->md5);
            EXPECT_EQ(queue == nullptr, expected.empty()) << c.name;
            EXPECT_EQ(got, expected) << c.name << (base ? ", base content" : "");
            EXPECT_EQ(total, expectedTotal) << c.name;
        }
    }
}

TEST(VersionInfo, MergeReplacesDigestAndSizeButKeepsTheVersionFolder) {
    VersionInfo local = Manifest("1", {Rec("a", "old", 1, "1.0.0")});
    local.CreateDict();
    local.UpdateVersionFileInfo(Rec("a", "new", 2, "2.0.0"));
    local.UpdateVersionFileInfo(Rec("b", "nb", 3, "2.0.0"));
    ASSERT_EQ(local.RecordCount(), 2u);
    EXPECT_EQ(local.Record(0).md5, "new");
    EXPECT_EQ(local.Record(0).size, 2u);
    EXPECT_EQ(local.Record(0).version, "1.0.0");
    EXPECT_EQ(local.GetVersionFileInfo("b")->version, "2.0.0");
}

TEST(VersionInfo, ReadsTrickyLinesFieldForField) {
    // Quoted fields with doubled quotes, stray carriage returns, trailing commas and extra
    // fields, mixed with plain lines: the records read must be exactly the fields of each line.
    const std::string text = std::string(CsvText::kBom) +
                             "\"4.0.0\"\r\n"
                             "plain/a,aa,1,1.0.0\n"
                             "\"q\"\"uoted\",\"m,d\"\"5\",2,\"v,1\"\n"
                             "mid\"quote,m\"d,3\r\n"
                             "cr\rinside,m,4,2.0.0,extra,fields\n"
                             "trailing,m,5,\n"
                             "\"\",\"\",6\n"
                             "plain/b,bb,0000000000007,1.0.0";
    struct Want {
        const char* path;
        const char* md5;
        uint64_t size;
        const char* version;
    };
    const Want want[] = {{"plain/a", "aa", 1, "1.0.0"},       {"q\"uoted", "m,d\"5", 2, "v,1"},
                         {"mid\"quote", "m\"d", 3, "4.0.0"},  {"cr\rinside", "m", 4, "2.0.0"},
                         {"trailing", "m", 5, ""},             {"", "", 6, "4.0.0"},
                         {"plain/b", "bb", 7, "1.0.0"}};
    auto parsed = VersionInfo::Parse(text, true);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_EQ(parsed.info->version, "4.0.0");
    ASSERT_EQ(parsed.info->RecordCount(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const auto r = parsed.info->Record(i);
        EXPECT_EQ(r.path, want[i].path) << i;
        EXPECT_EQ(r.md5, want[i].md5) << i;
        EXPECT_EQ(r.size, want[i].size) << i;
        EXPECT_EQ(r.version, want[i].version) << i;
    }
    // Written back, each field is quoted exactly when it must be.
    EXPECT_EQ(parsed.info->CreateCsvFile(),
              "4.0.0\nplain/a,aa,1,1.0.0\n\"q\"\"uoted\",\"m,d\"\"5\",2,\"v,1\"\n\"mid\"\"quote\",\"m\"\"d\",3,4.0.0\n"
              "\"cr,inside\",m,4,2.0.0\ntrailing,m,5,\"\"\n\"\",\"\",6,4.0.0\nplain/b,bb,7,1.0.0\n");
}

TEST(VersionInfo, WritesEveryRecordRepeatsIncludedWithMergesInPlace) {
    // A repeated path is written twice; a merge changes the record the index answers with (the
    // later one), in place; an unknown path is appended. Pieces of any size join to the whole.
    auto parsed = VersionInfo::Parse("1.0.0\na,m1,1,1.0.0\nb,m2,2\na,m3,3,1.0.0\n", true);
    ASSERT_TRUE(parsed.ok());
    VersionInfo& info = *parsed.info;
    info.UpdateVersionFileInfo(Rec("a", "new", 30, "9.9.9"));
    info.UpdateVersionFileInfo(Rec("b", "m2", 20, "9.9.9"));  // same digest: only the size changes
    info.UpdateVersionFileInfo(Rec("c,d", "mc", 4, "2.0.0"));
    info.version = "2.0.0";
    const std::string whole = info.CreateCsvFile();
    EXPECT_EQ(whole, "2.0.0\na,m1,1,1.0.0\nb,m2,20,1.0.0\na,new,30,1.0.0\n\"c,d\",mc,4,2.0.0\n");
    for (size_t piece : {1, 7, 1000}) {
        std::string joined;
        for (size_t next = 0; next <= info.RecordCount();) {
            std::string part;
            next = info.AppendCsvPart(part, next, piece);
            joined += part;
        }
        EXPECT_EQ(joined, whole) << piece;
    }
    std::string skipped;
    info.AppendCsvPart(skipped, 0, SIZE_MAX, [](std::string_view path) { return path == "a"; });
    EXPECT_EQ(skipped, "2.0.0\nb,m2,20,1.0.0\n\"c,d\",mc,4,2.0.0\n");
}

TEST(VersionInfo, HandedOutRecordsAreCopiesAndRemovalKeepsOrder) {
    VersionInfo local = Manifest("1", {Rec("a", "old"), Rec("b", "bb"), Rec("c", "cc")});
    auto before = local.GetVersionFileInfo("a");
    local.UpdateVersionFileInfo(Rec("a", "new"));
    EXPECT_EQ(before->md5, "old");
    EXPECT_EQ(local.GetVersionFileInfo("a")->md5, "new");

    VersionInfo copy = local;
    EXPECT_EQ(copy.RemoveIf([](const VersionRecord& r) { return r.path == "b"; }), 1u);
    ASSERT_EQ(copy.RecordCount(), 2u);
    EXPECT_EQ(copy.Record(0).path, "a");
    EXPECT_EQ(copy.Record(1).path, "c");
    EXPECT_FALSE(copy.GetVersionFileInfo("b"));
    EXPECT_EQ(copy.GetVersionFileInfo("c")->md5, "cc");
    EXPECT_TRUE(local.GetVersionFileInfo("b"));  // the original is untouched
    // A record appended from the manifest's own storage copies safely.
    copy.AddRecord(copy.Record(1));
    EXPECT_EQ(copy.Record(2).path, "c");
    EXPECT_EQ(copy.Record(2).md5, "cc");
}

TEST(VersionInfo, LongFieldsAndLargeSizesRoundTrip) {
    // Beyond what a record's compact form holds: a path longer than 65535 bytes and a size
    // beyond 32 bits (which no reader accepts, but is written as given).
    const std::string longPath(70000, 'p');
    VersionInfo info = Manifest("1", {Rec(longPath, "m", 5), Rec("big", "m", 5000000000ull)});
    EXPECT_EQ(info.GetVersionFileInfo(longPath)->size, 5u);
    EXPECT_EQ(info.GetVersionFileInfo("big")->size, 5000000000ull);
    auto parsed = VersionInfo::Parse(longPath + "x\n" + longPath + ",m,7\n", true);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.info->Record(0).path, longPath);
    EXPECT_EQ(parsed.info->Record(0).size, 7u);
    EXPECT_NE(info.CreateCsvFile().find("\nbig,m,5000000000,1.0.0\n"), std::string::npos);
}

TEST(VersionInfo, ReadingInPiecesReadsWhatTheWholeTextReads) {
    // Pieces as small as one byte split the byte-order mark, quoted fields and "\r\n"; a line
    // longer than the reader's buffer makes it grow. Records, version and error must be those of
    // the whole text.
    const std::string longLine = std::string(3u << 20, 'L') + ",m,1,2.0.0\n";
    const std::string texts[] = {
        std::string(CsvText::kBom) + "1.0.0\r\na,m1,1\n\"q\"\"x\",\"m,2\",2,1.5.0\r\nlast,m3,3",
        "2.0.0\na,m,1\nshort\nb,m,2\n",
        "3.0.0\na,m,1\n\nafter,m,2\n",
        "4.0.0\n" + longLine + "b,m,2\n",
        "",
        "\r\n1.0.0\n",
    };
    for (const auto& text : texts) {
        auto whole = VersionInfo::Parse(text, true);
        for (size_t piece : {size_t{1}, size_t{3}, size_t{4096}, text.size() + 1}) {
            size_t at = 0;
            auto read = VersionInfo::ParseStream(
                [&](char* into, size_t room) -> long {
                    const size_t n = std::min({piece, room, text.size() - at});
                    std::memcpy(into, text.data() + at, n);
                    at += n;
                    return static_cast<long>(n);
                },
                text.size(), true);
            const std::string what = text.substr(0, 20) + " in pieces of " + std::to_string(piece);
            EXPECT_EQ(read.error, whole.error) << what;
            ASSERT_EQ(read.info != nullptr, whole.info != nullptr) << what;
            if (!whole.info) continue;
            EXPECT_EQ(read.info->version, whole.info->version) << what;
            EXPECT_EQ(read.info->CreateCsvFile(), whole.info->CreateCsvFile()) << what;
        }
    }
    // A read that fails keeps what came before it and says so.
    int calls = 0;
    auto failed = VersionInfo::ParseStream(
        [&](char* into, size_t room) -> long {
            if (calls++ > 0) return -1;
            const std::string first = "1.0.0\na,m,1\nb,m";
            std::memcpy(into, first.data(), std::min(room, first.size()));
            return static_cast<long>(std::min(room, first.size()));
        },
        100, true);
    EXPECT_FALSE(failed.ok());
    ASSERT_TRUE(failed.info);
    EXPECT_EQ(failed.info->RecordCount(), 1u);
}

}  // namespace
}  // namespace Tovela
