// What the local delivery path accepts as a push message, and the reasons it gives otherwise.
#include <gtest/gtest.h>

#include "platform/services/PushMessage.h"

namespace Tovela::Test {
namespace {

TEST(PushMessage, ReadsAFullMessageAsItStands) {
    auto m = Engine::ParsePushMessage(
        R"({"from": "1234", "data": {"b": "2", "a": "x\"y"}, "notification": "Title\n\"quoted\" body", "message_id": "m1"})");
    ASSERT_TRUE(m.ok()) << m.error();
    EXPECT_EQ(m.value().From, "1234");
    // The pairs are expected in the order of the JSON text, b before a, and with the escaped quote
    // decoded.
    EXPECT_EQ(m.value().Data, (Engine::TextPairs{{"b", "2"}, {"a", "x\"y"}}));
    ASSERT_TRUE(m.value().Notification.has_value());
    EXPECT_EQ(*m.value().Notification, "Title\n\"quoted\" body");
    EXPECT_EQ(m.value().MessageId, "m1");

    // An empty "from" is accepted; only a missing one is refused. A missing notification stays
    // without a value instead of becoming an empty string.
    auto bare = Engine::ParsePushMessage(R"({"from": ""})");
    ASSERT_TRUE(bare.ok());
    EXPECT_TRUE(bare.value().Data.empty());
    EXPECT_FALSE(bare.value().Notification.has_value());
}

TEST(PushMessage, RefusesMalformedMessagesWithAReason) {
    // Each reason is a part of the expected error text, so the wording around it may change. The
    // second message lacks its closing brace. The last one exceeds the limit by the 12 characters
    // around its x's, so it is otherwise well formed and only its size can refuse it.
    const std::pair<std::string, std::string> cases[] = {
        {"", "not JSON"},
        {"{\"from\": \"a\"", "not JSON"},
        {"[1, 2]", "must be a JSON object, not an array"},
        {R"({"data": {}})", "no \"from\""},
        {R"({"from": 7})", "\"from\" must be a string, not a number"},
        {R"({"from": "a", "data": ["x"]})", "\"data\" must be an object of strings, not an array"},
        {R"({"from": "a", "data": {"n": 1}})", "\"n\" is a number"},
        {R"({"from": "a", "data": {"k": "1", "k": "2"}})", "\"data\" has \"k\" twice"},
        {R"({"from": "a", "notification": {"title": "t"}})", "\"notification\" must be a string, not an object"},
        {R"({"from": "a", "from": "b"})", "\"from\" occurs twice"},
        {R"({"from": "a", "priority": "high"})", "unknown key \"priority\""},
        {"{\"from\": \"" + std::string(Engine::kMaxPushMessageBytes, 'x') + "\"}", "larger than"},
    };
    for (const auto& [json, reason] : cases) {
        auto m = Engine::ParsePushMessage(json);
        // Stops at the first message that is wrongly accepted, since the next line needs an error
        // to read. The cut to 80 characters keeps the oversized message out of the output.
        ASSERT_FALSE(m.ok()) << json.substr(0, 80);
        EXPECT_NE(m.error().find(reason), std::string::npos) << json.substr(0, 80) << " → " << m.error();
    }
}

}  // namespace
}  // namespace Tovela::Test
