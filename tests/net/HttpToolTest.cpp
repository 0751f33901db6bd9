/*
 * Drives HttpTool against a local server whose answers can be held, stalled, reset or replaced. A
 * test sets up files and faults, starts a request, then runs engine frames until the outcome
 * shows, since answers are delivered while frames run. Gets report to callbacks kept under the
 * request's number in two maps. Posts have no number and report through the shared
 * netHttpPostContent and httpError handlers or the log.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "net/HttpTool.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"
#include "platform/web/WebTransfers.h"
#include "support/EngineTestFixture.h"
#include "support/FaultServer.h"
#include "support/WebFrames.h"

using namespace Tovela;
using Engine::Log;
using Engine::LogLevel;
using Tovela::Test::Fault;
using Tovela::Test::FaultServer;
using Tovela::Test::RunFramesUntil;

namespace {

class HttpToolTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(server.IsRunning());
        tool = HttpTool::Instance();
        ASSERT_NE(tool, nullptr);
    }

    // Runs frames until `done`, then a few more so that a second, wrong callback would show.
    void RunUntil(const std::function<bool()>& done, double maxSeconds = 20) {
        // A timeout is a non-fatal failure and the test goes on, so callers check the size of
        // events before they index it.
        EXPECT_TRUE(RunFramesUntil(done, maxSeconds));
        Frames(5);
    }

    // Makes a callback that logs its call as one string: tag "ok", number 2 and text "fast body"
    // become "ok 2 fast body". It captures the fixture, so it must not be called after the test
    // has ended.
    HttpTool::GetCallback Record(std::string tag) {
        return [this, tag](int32_t n, std::string text) { events.push_back(tag + " " + std::to_string(n) + " " + text); };
    }

    FaultServer server;
    // Borrowed from Instance(), not owned. Once its game object is destroyed it must not be used
    // again; Instance() then has to be asked for the new one.
    HttpTool* tool = nullptr;
    std::vector<std::string> events;
};

TEST_F(HttpToolTest, LivesUnderBootAsHttpTool) {
    EXPECT_EQ(tool->gameObject()->name(), "HttpTool");
    ASSERT_NE(tool->transform()->parent(), nullptr);
    EXPECT_EQ(tool->transform()->parent()->gameObject()->name(), "Boot");
    EXPECT_EQ(HttpTool::Instance(), tool);
}

// Numbers are consecutive, and each answer finds its own callbacks even when the answers arrive
// in the opposite order.
TEST_F(HttpToolTest, GetsInOneFrameGetConsecutiveNumbersAndTheirOwnCallbacks) {
    server.WriteFile("slow.txt", "slow body");
    server.WriteFile("fast.txt", "fast body");
    // The first answer is held until the second has been delivered: the order does not rest on
    // how fast a loaded machine runs the server.
    server.SetFault("/slow.txt", Fault::Hold());

    int32_t first = tool->HttpGet(server.Url("/slow.txt"), Record("ok"), Record("err"));
    int32_t second = tool->HttpGet(server.Url("/fast.txt"), Record("ok"), Record("err"));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(tool->id, 2);

    RunUntil([&] { return !events.empty(); });
    server.Release("/slow.txt");
    RunUntil([&] { return events.size() >= 2; });
    EXPECT_EQ(events, (std::vector<std::string>{"ok 2 fast body", "ok 1 slow body"}));
    // Delivered entries are taken out of the maps.
    EXPECT_TRUE(tool->httpGetDict.empty());
    EXPECT_TRUE(tool->httpGetErrorDict.empty());
    // The counter goes on from 2 although both maps are empty again, so a number is not reused
    // after delivery.
    EXPECT_EQ(tool->HttpGet(server.Url("/fast.txt"), nullptr, nullptr), 3);
}

TEST_F(HttpToolTest, GetFailuresReachOnlyTheErrorCallback) {
    server.WriteFile("ok.txt", "fine");
    server.SetFault("/reset.txt", Fault::ResetAfter(2).WithHeader("X-Pad", "1"));
    server.WriteFile("reset.txt", std::string(5000, 'r'));
    // Nothing listens on this port, so a connection to it is refused.
    int closedPort = FaultServer::UnusedPort();

    struct Case {
        std::string url;
        bool withSuccess, withError;
        std::string expected;  // the one recorded event, "" for none
    };
    std::vector<Case> cases = {
        {server.Url("/missing.txt"), true, true, "err N HTTP/1.1 404 Not Found"},
        {server.Url("/reset.txt"), true, true, "err N Failed to receive data"},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", true, true, "err N Cannot connect to destination host"},
        {"http://bad host/x", true, true, "err N Malformed URL"},
        // A null callback is skipped, whichever of the two it is.
        {server.Url("/ok.txt"), false, true, ""},
        {server.Url("/missing.txt"), true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        events.clear();
        int32_t n = tool->HttpGet(c.url, c.withSuccess ? Record("ok") : nullptr, c.withError ? Record("err") : nullptr);
        // Two of the cases record no event, so the wait is for the number to leave httpGetDict.
        // The extra frames in RunUntil then give a stray callback time to show.
        RunUntil([&] { return !tool->httpGetDict.count(n); });
        if (c.expected.empty()) {
            // The message is built only when the check fails, so front() is not called on an empty
            // vector.
            EXPECT_TRUE(events.empty()) << events.front();
            continue;
        }
        ASSERT_EQ(events.size(), 1u);
        // Puts the real number in place of the N at index 4: for n = 1, "err " + "1" + " HTTP/1.1
        // 404 Not Found". This needs a tag of exactly three letters in the expected text.
        std::string prefix = c.expected.substr(0, 4) + std::to_string(n) + c.expected.substr(5);
        // rfind from position 0 tests for a prefix, so the tool may add more text after the error.
        EXPECT_EQ(events[0].rfind(prefix, 0), 0u) << events[0];
    }
}

TEST_F(HttpToolTest, GetTimesOutAfterTimeOutSeconds) {
    server.SetFault("/never", Fault::Stall());
    tool->timeOut = 3;
    int32_t n = tool->HttpGet(server.Url("/never"), Record("ok"), Record("err"));
    // The cap of 15 seconds leaves a slow machine ample room beyond the 3 second timeout.
    RunUntil([&] { return !events.empty(); }, 15);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].rfind("err " + std::to_string(n) + " Request timeout", 0), 0u) << events[0];
}

TEST_F(HttpToolTest, JsonPostSendsJsonAndLogsItsAnswer) {
    server.SetFault("/api/login", Fault::Body("{\"code\":0}"));
    std::vector<std::string> posted;
    // The handler refers to a local vector, so the answer has to arrive before the test returns.
    tool->netHttpPostContent = [&](std::string body) { posted.push_back(body); };
    // Capturing starts before the post, because the first expected line is about the request
    // itself.
    Log::Capture log;

    std::string json = "{\"user\":\"u1\",\"名\":\"值\"}";
    tool->HttpPost(server.Url("/api/login"), json);
    RunUntil([&] { return !posted.empty(); });

    EXPECT_EQ(posted, std::vector<std::string>{"{\"code\":0}"});
    auto seen = server.RequestsFor("/api/login");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, json);
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    // The whole list is compared, so the order counts and one more or one fewer Info line fails
    // the test.
    EXPECT_EQ(log->Texts(LogLevel::Info),
              (std::vector<std::string>{"HttpPost url:" + server.Url("/api/login") + " jsonData = " + json, "123",
                                        "downloadHandler text:{\"code\":0}"}));
}

TEST_F(HttpToolTest, JsonPostFailureOnlyLogsAWarning) {
    int calls = 0;
    tool->netHttpPostContent = [&](std::string) { ++calls; };
    tool->httpError = [&](std::string) { ++calls; };
    Log::Capture log;
    std::string url = "http://127.0.0.1:" + std::to_string(FaultServer::UnusedPort()) + "/api";
    tool->HttpPost(url, "{}");
    // Neither handler is expected to run, which leaves the warning as the only sign that the
    // request has ended.
    RunUntil([&] { return !log->Texts(LogLevel::Warning).empty(); });

    EXPECT_EQ(calls, 0);
    auto warnings = log->Texts(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("Cannot connect to destination host", 0), 0u) << warnings[0];
    EXPECT_EQ(warnings[0].back(), '\n');  // error text, newline, and the (empty) body
}

TEST_F(HttpToolTest, FormPostSendsAFormBodyUnderTheJsonHeader) {
    std::vector<std::string> posted;
    tool->netHttpPostContent = [&](std::string body) { posted.push_back(body); };
    // The map sorts by key, so "a" is sent before "b" whatever the order here. In the value, the
    // space becomes + and the & becomes %26, which keeps it from starting a new field.
    tool->HttpPost(server.Url("/form"), std::map<std::string, std::string>{{"b", "x y&z"}, {"a", "1"}});
    RunUntil([&] { return !posted.empty(); });

    auto seen = server.RequestsFor("/form");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body, "a=1&b=x+y%26z");
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(posted, std::vector<std::string>{"a=1&b=x+y%26z"});  // the server echoes
}

TEST_F(HttpToolTest, FormPostFailureGoesToHttpErrorAndTheLog) {
    // An answer with an error status counts as a failure even though it has a body. The handler
    // gets the status line alone, while the log gets the status line, a newline and the body.
    server.SetFault("/form", Fault::Body("busy", 503));
    std::vector<std::string> errors;
    int successes = 0;
    tool->httpError = [&](std::string text) { errors.push_back(text); };
    tool->netHttpPostContent = [&](std::string) { ++successes; };
    Log::Capture log;
    tool->HttpPost(server.Url("/form"), std::vector<std::pair<std::string, std::string>>{{"k", "v"}});
    RunUntil([&] { return !errors.empty(); });

    EXPECT_EQ(errors, std::vector<std::string>{"HTTP/1.1 503 Service Unavailable"});
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(log->Texts(LogLevel::Warning), std::vector<std::string>{"HTTP/1.1 503 Service Unavailable\nbusy"});
}

// A request whose task ends early (its component destroyed, or a callback that throws) is
// released with it; nothing is called afterwards.
TEST_F(HttpToolTest, AbandonedRequestsAreReleased) {
    server.SetFault("/slow", Fault::Hold());  // still running when its component goes
    server.WriteFile("slow", "late");
    tool->HttpGet(server.Url("/slow"), Record("ok"), Record("err"));
    Frames(2);
    // Makes sure the request is really in flight, or destroying the component would prove nothing.
    EXPECT_EQ(Engine::WebTransfers::Get().activeCount(), 1u);
    Engine::Object::DestroyImmediate(tool->gameObject());
    // No frame runs between the destruction and this check, so the transfer has to be released at
    // once.
    EXPECT_EQ(Engine::WebTransfers::Get().activeCount(), 0u);
    EXPECT_FALSE(HttpTool::HasInstance());

    HttpTool* again = HttpTool::Instance();
    server.WriteFile("ok", "ok");
    // This callback records nothing before it throws. The get after it must still be delivered,
    // which shows that the exception ends only its own request.
    again->HttpGet(server.Url("/ok"), [](int32_t, std::string) { throw std::runtime_error("script error"); }, nullptr);
    int32_t after = again->HttpGet(server.Url("/ok"), Record("ok"), nullptr);
    // The two answers may come in either order: wait for both transfers to end.
    RunUntil([&] { return !events.empty() && Engine::WebTransfers::Get().activeCount() == 0; });
    // Comparing the whole list also shows that the abandoned slow request never reached its
    // callbacks.
    EXPECT_EQ(events, std::vector<std::string>{"ok " + std::to_string(after) + " ok"});
}

// A space becomes +, and ! * ( ) stay as they are while ~ and ' are escaped. Text outside ASCII is
// escaped byte by byte from its UTF-8 form, so one character can give three escapes.
TEST_F(HttpToolTest, UrlEncodeIsFormEncoding) {
    struct Case {
        std::string in, out;
    };
    for (const auto& c : std::vector<Case>{{"a b", "a+b"},
                                           {"a&b", "a%26b"},
                                           {"AZaz09-_.!*()", "AZaz09-_.!*()"},
                                           {"~'+=/?#%", "%7E%27%2B%3D%2F%3F%23%25"},
                                           {"中", "%E4%B8%AD"},
                                           {"", ""}}) {
        EXPECT_EQ(HttpTool::UrlEncode(c.in), c.out) << c.in;
    }
}

}  // namespace
