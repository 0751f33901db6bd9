// The services' journal keeps what it was given, in order, across reopening, and forgets only
// the rows it is told to.
#include <filesystem>

#include "ServicesFixture.h"

namespace Tovela::Test {
namespace {

using Engine::JournalEvent;
using Engine::ServiceJournal;

class ServiceJournalTest : public ServicesTest {};

TEST_F(ServiceJournalTest, KeepsRowsAcrossReopeningAndRemovesOnlyTheNamedOnes) {
    const std::string path = ServiceJournal::PathIn((root_ / "persistent").string());
    {
        // The inner scope destroys this journal before the second one opens the same path, so the
        // reads below must come from the file.
        ServiceJournal journal(path);
        // The zero id, empty uid and zero time are left for the journal to fill in, as the checks
        // on the rows read back show.
        JournalEvent plain{0, "", 0, "adjust", "event", "abc123", std::nullopt, "", {}};
        // Values that would change a spliced statement are stored as they stand.
        JournalEvent deposit{0, "", 0, "adjust", "event", "dep'); DROP TABLE attribution_events; --", 4.99, "BRL",
                             {{"quote\"key", "line\nbreak"}, {"ключ", "值"}}};
        JournalEvent named{0, "", 0, "appsflyer", "event", "af_purchase", std::nullopt, "", {{"k", "v"}}};
        for (auto* e : {&plain, &deposit, &named}) ASSERT_TRUE(journal.AppendEvent(*e).ok());
        Engine::JournalCall call{0, 0, "open_url", "https://example.test/?a=1&b=2", {{"platform", "Android"}}, "recorded"};
        ASSERT_TRUE(journal.AppendCall(call).ok());
    }
    ServiceJournal journal(path);
    auto events = journal.Events();
    ASSERT_TRUE(events.ok()) << events.error();
    ASSERT_EQ(events.value().size(), 3u);
    const auto& e = events.value();
    EXPECT_EQ(e[0].event, "abc123");
    // A missing revenue comes back as missing, not as 0.
    EXPECT_FALSE(e[0].revenue.has_value());
    EXPECT_EQ(e[1].event, "dep'); DROP TABLE attribution_events; --");
    ASSERT_TRUE(e[1].revenue.has_value());
    EXPECT_DOUBLE_EQ(*e[1].revenue, 4.99);
    EXPECT_EQ(e[1].currency, "BRL");
    EXPECT_EQ(e[1].parameters, (Engine::TextPairs{{"quote\"key", "line\nbreak"}, {"ключ", "值"}}));
    EXPECT_EQ(e[2].service, "appsflyer");
    // Ids rise in the order of appending, which lets a reader rely on them for sequence.
    EXPECT_LT(e[0].id, e[1].id);
    EXPECT_LT(e[1].id, e[2].id);
    EXPECT_NE(e[0].uid, e[1].uid);
    EXPECT_EQ(e[0].uid.size(), 32u);
    // Fails for the zero that was passed in, so the time must have been set on appending.
    EXPECT_GT(e[0].time, 1.6e9);

    // Removes the first and last rows, so the one left shows that removal goes by id and not by a
    // range. Its uid is compared with the earlier read to prove it is the same row.
    ASSERT_TRUE(journal.RemoveEvents({e[0].id, e[2].id}).ok());
    auto left = journal.Events();
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left.value().size(), 1u);
    EXPECT_EQ(left.value()[0].uid, e[1].uid);

    // Calls are kept apart from events, so removing events leaves this one in place.
    auto calls = journal.Calls();
    ASSERT_TRUE(calls.ok());
    ASSERT_EQ(calls.value().size(), 1u);
    EXPECT_EQ(calls.value()[0].target, "https://example.test/?a=1&b=2");
    EXPECT_EQ(calls.value()[0].outcome, "recorded");
}

TEST_F(ServiceJournalTest, ReadingAMissingJournalCreatesNothing) {
    // Nothing has created this directory, so neither constructing the journal nor the failed open
    // may leave a file there.
    const std::string path = ServiceJournal::PathIn((root_ / "elsewhere").string());
    ServiceJournal journal(path);
    EXPECT_FALSE(journal.Open(true).ok());
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace Tovela::Test
