// The platform opener: always logged and journaled; on a desktop the opener command gets the URL
// as its one argument with no shell in between; on Android the intent's values are recorded and
// nothing runs.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServicesFixture.h"
#include "platform/engine/Application.h"
#include "platform/services/PlatformOpener.h"

namespace Tovela::Test {
namespace {

using Engine::Application;
using Engine::PlatformOpener;
using Engine::RuntimePlatform;

// Points the opener setting at a script that records its arguments, so a case can check both what
// would have been opened and that nothing was.
class PlatformOpenerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // A stand-in for xdg-open that writes each argument it got, NUL-terminated.
        record_ = root_ / "opened";
        opener_ = root_ / "fake-opener";
        // The NUL after each argument keeps the boundaries clear, since an argument can hold
        // spaces or newlines but never a NUL. The redirect creates the file even for a run without
        // arguments, so a run always leaves a trace.
        std::ofstream(opener_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << record_.string()
                               << "'\n";
        // A file written through a stream has no execute permission, and without it the script
        // could not be started.
        std::filesystem::permissions(opener_, std::filesystem::perms::owner_all);
        Engine::ServiceSettings::Get().openerCommand = opener_.string();
        Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    }
    void TearDown() override {
        // The platform is static state that outlives the fixture, so it is set back to Android for
        // the tests that follow.
        Application::SetPlatform(RuntimePlatform::Android);
        ServicesTest::TearDown();
    }
    // The arguments the fake opener received, or nothing when it never ran.
    std::optional<std::vector<std::string>> Opened() {
        // The opener runs as a separate process, so its record can be read only once the commands
        // have finished.
        EXPECT_TRUE(PlatformOpener::WaitForCommands(10));
        if (!std::filesystem::exists(record_)) return std::nullopt;
        std::ifstream in(record_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::vector<std::string> args;
        std::string all = s.str(), arg;
        // Splits at each NUL, so an empty argument still counts as one: "a", NUL, NUL gives "a"
        // and "".
        for (char c : all) {
            if (c == '\0') {
                args.push_back(arg);
                arg.clear();
            } else {
                arg += c;
            }
        }
        // Removing the record lets the next call tell a new run from this one.
        std::filesystem::remove(record_);
        return args;
    }

    std::filesystem::path opener_, record_;
};

TEST_F(PlatformOpenerTest, TheDesktopOpenerGetsTheUrlAsItsOneArgumentWithoutAShell) {
    // A shell would run the $(...) and backtick parts, split at the spaces and treat the pipe and
    // redirect as its own. The URL arriving whole, with no file named pwned, shows that none of
    // this happened.
    const std::string url = "https://example.test/?q=$(touch pwned)&a=`id`;b='c' \"d\" | e > f";
    Engine::Log::Capture log;
    PlatformOpener::OpenURL(url);
    auto args = Opened();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, (std::vector<std::string>{url}));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_TRUE(log->Contains("PlatformOpener: open " + url + " (started)"));

    PlatformOpener::ComposeSms("+55 11", "hi there");
    args = Opened();
    ASSERT_TRUE(args.has_value());
    // The number is escaped as well as the body: the plus becomes %2B and each space %20.
    EXPECT_EQ(*args, (std::vector<std::string>{"sms:%2B55%2011?body=hi%20there"}));

    auto calls = JournalCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].action, "open_url");
    EXPECT_EQ(calls[0].target, url);
    EXPECT_EQ(calls[0].outcome, "started");
    EXPECT_EQ(Detail(calls[0].details, "command"), opener_.string());
    EXPECT_EQ(calls[1].action, "sms");
}

TEST_F(PlatformOpenerTest, TextThatIsNotAUrlOrNoOpenerIsRecordedButNothingRuns) {
    // The first two would look like options to an opener command. The others fail as URLs: no
    // scheme, a line break, a scheme that starts with a digit, and no text at all.
    for (const char* text : {"--version", "-h", "no scheme", "https://a\nb", "1http://x", ""}) {
        PlatformOpener::OpenURL(text);
        EXPECT_FALSE(Opened().has_value()) << text;
    }
    Engine::ServiceSettings::Get().openerCommand = "tovela-no-such-opener";
    PlatformOpener::OpenURL("https://example.test/");
    PlatformOpener::ShareText("look at this");

    auto calls = JournalCalls();
    ASSERT_EQ(calls.size(), 8u);
    // Journal rows follow the order of the calls: 0 to 5 are the refused texts, 6 the missing
    // opener and 7 the shared text.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(calls[i].outcome, "refused: not a URL") << calls[i].target;
    EXPECT_EQ(calls[6].outcome, "no opener");
    // A desktop has no share sheet: the text is kept, not handed anywhere.
    EXPECT_EQ(calls[7].action, "share_text");
    EXPECT_EQ(calls[7].target, "look at this");
    EXPECT_EQ(calls[7].outcome, "recorded");
}

TEST_F(PlatformOpenerTest, OnAndroidTheSmsIntentIsRecordedInsteadOfCalled) {
    // The fake opener stays configured, so it not running below is due to the platform and not to
    // a missing command.
    Application::SetPlatform(RuntimePlatform::Android);
    Engine::Log::Capture log;
    PlatformOpener::ComposeSms("+5511999", "");
    PlatformOpener::OpenURL("https://wa.me/?text=hi");
    EXPECT_FALSE(Opened().has_value());

    auto calls = JournalCalls();
    ASSERT_EQ(calls.size(), 2u);
    const auto& sms = calls[0];
    EXPECT_EQ(sms.action, "android_intent");
    // The number stays unescaped in the intent's address, unlike in the desktop's sms: URL, where
    // the plus becomes %2B.
    EXPECT_EQ(sms.target, "smsto:+5511999");
    EXPECT_EQ(sms.outcome, "recorded");
    EXPECT_EQ(Detail(sms.details, "intent_class"), "android.content.Intent");
    EXPECT_EQ(Detail(sms.details, "action_field"), "ACTION_SENDTO");
    EXPECT_EQ(Detail(sms.details, "action"), "android.intent.action.SENDTO");
    EXPECT_EQ(Detail(sms.details, "uri_class"), "android.net.Uri");
    // Detail gives "<absent>" for a missing key, so this shows that the extra is recorded even
    // when the body is empty.
    EXPECT_EQ(Detail(sms.details, "extra sms_body"), "");
    EXPECT_EQ(Detail(sms.details, "start"), "currentActivity.startActivity");
    EXPECT_EQ(calls[1].outcome, "recorded");
    // The two spaces before "(recorded)" surround the empty message body.
    EXPECT_TRUE(log->Contains("PlatformOpener: Android intent android.intent.action.SENDTO smsto:+5511999 sms_body  (recorded)"));
}

TEST(PlatformOpenerEscape, EscapesEverythingOutsideTheUnreservedSet) {
    EXPECT_EQ(PlatformOpener::EscapeDataString("aZ09-._~"), "aZ09-._~");
    // Escaping works on UTF-8 bytes, not characters, so é becomes the two escapes %C3%A9.
    EXPECT_EQ(PlatformOpener::EscapeDataString("a b&c=d/é+\n"), "a%20b%26c%3Dd%2F%C3%A9%2B%0A");
}

}  // namespace
}  // namespace Tovela::Test
