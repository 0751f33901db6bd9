// The local messaging backend: one registration token per data directory, made once and kept
// private; messages over the Unix socket reach the handlers on the backend's own thread, and
// malformed ones are refused to the sender without reaching anything.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

#include "ServicesFixture.h"
#include "platform/services/LocalMessaging.h"
#include "platform/services/PushSocket.h"

namespace Tovela::Test {
namespace {

using Engine::LocalMessaging;

// Collects what the handlers see, from whatever thread calls them.
struct Seen {
    std::mutex m;
    std::vector<Engine::PushMessage> messages;
    std::vector<std::thread::id> threads;
    size_t Count() {
        std::lock_guard lock(m);
        return messages.size();
    }
};

std::string TokenOf(LocalMessaging& backend) {
    auto token = std::make_shared<std::string>();
    auto m = std::make_shared<std::mutex>();
    backend.GetToken([token, m](const std::string& t) {
        std::lock_guard lock(*m);
        *token = t;
    });
    EXPECT_TRUE(backend.Drain(5));
    std::lock_guard lock(*m);
    return *token;
}

class LocalMessagingTest : public ServicesTest {
protected:
    std::string Dir(const std::string& name) { return (root_ / name).string(); }
};

TEST_F(LocalMessagingTest, TheTokenIsMadeOnceKeptPrivateAndTheSameForADataDirectory) {
    std::string first;
    {
        LocalMessaging a(Dir("one"));
        first = TokenOf(a);
    }
    ASSERT_EQ(first.size(), 64u);
    struct stat st {};
    ASSERT_EQ(::stat((Dir("one") + "/messaging_token").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    LocalMessaging again(Dir("one"));
    LocalMessaging other(Dir("two"));
    // Compared without printing: a token never shows up in a test's output.
    EXPECT_TRUE(TokenOf(again) == first);
    EXPECT_FALSE(TokenOf(other) == first);

    // Four clients starting on one fresh directory at once agree on one token.
    std::vector<std::unique_ptr<LocalMessaging>> racing;
    for (int i = 0; i < 4; ++i) racing.push_back(std::make_unique<LocalMessaging>(Dir("three")));
    std::vector<std::string> tokens;
    for (auto& r : racing) tokens.push_back(TokenOf(*r));
    for (const auto& t : tokens) EXPECT_TRUE(t == tokens[0] && !t.empty());
}

TEST_F(LocalMessagingTest, MessagesReachTheHandlerOnTheBackendsThreadAndMalformedOnesAreRefused) {
    LocalMessaging backend(Dir("data"));
    ASSERT_TRUE(backend.Listen().ok());
    Seen seen;
    auto handler = [&seen](const Engine::MessageReceivedEventArgs& a) {
        std::lock_guard lock(seen.m);
        seen.messages.push_back(a.Message);
        seen.threads.push_back(std::this_thread::get_id());
    };
    // A message before anyone listens for messages is kept for the handler.
    auto early = Engine::SendPushMessage(Dir("data"), R"({"from": "early"})");
    ASSERT_TRUE(early.ok()) << early.error();
    EXPECT_EQ(early.value(), "ok");
    backend.SetMessageReceived(handler);
    ASSERT_TRUE(backend.Drain(5));
    ASSERT_EQ(seen.Count(), 1u);

    auto sent = Engine::SendPushMessage(Dir("data"), R"({"from": "server", "data": {"k": "v"}})");
    ASSERT_TRUE(sent.ok()) << sent.error();
    EXPECT_EQ(sent.value(), "ok");
    ASSERT_TRUE(backend.Drain(5));
    ASSERT_EQ(seen.Count(), 2u);
    {
        std::lock_guard lock(seen.m);
        EXPECT_EQ(seen.messages[0].From, "early");
        EXPECT_EQ(seen.messages[1].From, "server");
        EXPECT_EQ(seen.messages[1].Data, (Engine::TextPairs{{"k", "v"}}));
        for (auto id : seen.threads) EXPECT_NE(id, std::this_thread::get_id());
    }

    for (const char* bad : {"not json", R"({"from": 1})", R"({"from": "a", "extra": true})"}) {
        auto answer = Engine::SendPushMessage(Dir("data"), bad);
        ASSERT_TRUE(answer.ok()) << answer.error();
        EXPECT_EQ(answer.value().rfind("refused: ", 0), 0u) << answer.value();
    }
    ASSERT_TRUE(backend.Drain(5));
    EXPECT_EQ(seen.Count(), 2u);
}

TEST_F(LocalMessagingTest, NotificationTextsReachTheMainThreadUnchanged) {
    LocalMessaging backend(Dir("data"));
    ASSERT_TRUE(backend.Listen().ok());
    std::vector<std::string> texts;
    std::thread::id main = std::this_thread::get_id(), caller;
    backend.SetNotificationReceived([&](const std::string& text) {
        texts.push_back(text);
        caller = std::this_thread::get_id();
    });
    auto sent = Engine::SendPushMessage(Dir("data"), R"({"from": "s", "notification": "Big \"win\"\nline two"})");
    ASSERT_TRUE(sent.ok() && sent.value() == "ok");
    ASSERT_TRUE(RunUntil([&] { return !texts.empty(); }, 1000, 5));
    EXPECT_EQ(texts, (std::vector<std::string>{"Big \"win\"\nline two"}));
    EXPECT_EQ(caller, main);
}

TEST_F(LocalMessagingTest, OneListenerPerDirectoryAndClearErrorsOtherwise) {
    {
        LocalMessaging first(Dir("data"));
        ASSERT_TRUE(first.Listen().ok());
        LocalMessaging second(Dir("data"));
        auto refused = second.Listen();
        ASSERT_FALSE(refused.ok());
        EXPECT_NE(refused.error().find("another client already listens"), std::string::npos) << refused.error();
    }
    // The listener is gone and took its socket with it.
    auto none = Engine::SendPushMessage(Dir("data"), R"({"from": "a"})");
    ASSERT_FALSE(none.ok());
    EXPECT_NE(none.error().find("no client is listening in " + Dir("data")), std::string::npos) << none.error();

    // A socket left by a client that was killed does not block the next one.
    {
        int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        Engine::UnixSocketAddress addr(Engine::PushSocketPath(Dir("data")));
        ASSERT_EQ(::bind(fd, addr.get(), addr.size()), 0);
        ::close(fd);
    }
    LocalMessaging next(Dir("data"));
    EXPECT_TRUE(next.Listen().ok());
    auto ok = Engine::SendPushMessage(Dir("data"), R"({"from": "a"})");
    EXPECT_TRUE(ok.ok() && ok.value() == "ok");

    // A data directory deeper than a socket address can name still gets its socket.
    const std::string deepDir = Dir(std::string(100, 'd') + "/" + std::string(100, 'e'));
    LocalMessaging deep(deepDir);
    ASSERT_TRUE(deep.Listen().ok());
    auto reached = Engine::SendPushMessage(deepDir, R"({"from": "a"})");
    ASSERT_TRUE(reached.ok()) << reached.error();
    EXPECT_EQ(reached.value(), "ok");
}

TEST_F(LocalMessagingTest, DependenciesAreUnavailableWhereNoTokenCanBeStored) {
    std::ofstream(root_ / "plain-file") << "x";
    LocalMessaging backend((root_ / "plain-file" / "data").string());
    Engine::Log::Capture log;
    std::atomic<int> status{-1};
    backend.CheckAndFixDependencies([&](Engine::DependencyStatus s) { status = static_cast<int>(s); });
    ASSERT_TRUE(backend.Drain(5));
    EXPECT_EQ(status.load(), static_cast<int>(Engine::DependencyStatus::UnavailableOther));
    EXPECT_EQ(log->Texts(Engine::LogLevel::Error).size(), 1u);
}

}  // namespace
}  // namespace Tovela::Test
