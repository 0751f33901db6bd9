// The native bridges: page parameters of the browser build, sharing, the web view tool, the
// gallery helper, and the components' creation by name.
#include "ManagersFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/services/WebView.h"
#include "script/ScriptApi.h"
#include "services/NativeGalleryHelper.h"
#include "services/Share.h"
#include "services/WebGLManager.h"
#include "services/WebGLReceiver.h"
#include "services/WebViewTool.h"

namespace Tovela::Test {
namespace {

using Map = std::map<std::string, std::string>;

// Fixture for the bridges. It releases the Share singleton after each test, before the engine goes
// down, so that the next test starts with a new one.
class NativeBridgesTest : public ManagersTest {
protected:
    void TearDown() override {
        Share::Release();
        ManagersTest::TearDown();
    }
    // A fresh receiver and manager on one object, as a browser build's scene holds them.
    WebGLReceiver* Receiver() {
        // The receiver is added first, and the checks below expect the manager to have found it on
        // the same object as soon as it is added, with no frame in between.
        auto* go = Engine::GameObject::Create("WebGLManager");
        auto* receiver = go->AddComponent<WebGLReceiver>();
        auto* manager = go->AddComponent<WebGLManager>();
        EXPECT_EQ(manager->receiver.Get(), receiver);
        EXPECT_EQ(WebGLManager::Instance(), manager);
        return receiver;
    }
};

TEST_F(NativeBridgesTest, PageParametersAreStoredAndLangPresetsTheLanguage) {
    // One page address with the parameters it should leave in the manager and the language number
    // it should store.
    struct Case {
        const char* url;
        Map dict;
        int languageid;  // 0: not set
    };
    // The odd ones: "x=a=b" keeps just "a", "flag" without "=" is skipped, "=v" is stored under an
    // empty key, a repeated key keeps its first value, and what follows a second "?" is ignored.
    const Case cases[] = {
        {"https://game.test/index.html?lang=pt&channel=7", {{"lang", "pt"}, {"channel", "7"}}, 2},
        {"https://game.test/index.html?lang=en", {{"lang", "en"}}, 1},
        {"https://game.test/index.html?lang=fr", {{"lang", "fr"}}, 0},
        {"https://game.test/index.html", {}, 0},
        {"https://game.test/?", {}, 0},
        {"https://game.test/?a=1&a=2", {{"a", "1"}}, 0},
        {"https://game.test/?x=a=b&flag&=v", {{"x", "a"}, {"", "v"}}, 0},
        {"https://game.test/?a=1?b=2", {{"a", "1"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Engine and preferences are both wiped for each case. Otherwise the 2 stored for lang=pt
        // would still be there when lang=fr expects 0.
        Engine::Runtime::Get().Reset();
        Engine::PlayerPrefs::DeleteAll();
        Engine::Log::Capture log;
        Receiver()->OnUrlCallback(c.url);
        EXPECT_EQ(WebGLManager::Instance()->dict, c.dict);
        EXPECT_EQ(Engine::PlayerPrefs::GetInt("languageid", 0), c.languageid);
        EXPECT_TRUE(log->Contains(std::string("OnUrlCallback = ") + c.url));
    }
    Engine::Runtime::Get().Reset();
    Engine::Log::Capture log;
    Receiver()->OnUrlCallback("https://game.test/?a=1&a=2");
    // The line is logged for the repeated key too, although the stored value stays "1".
    EXPECT_TRUE(log->Contains("add key = a value = 2"));
    EXPECT_TRUE(log->Contains("can not fine key = a"));

    // A missing key gives nullopt, so it can be told from a key with an empty value.
    EXPECT_EQ(WebGLManager::Instance()->GetKey("a"), std::optional<std::string>("1"));
    EXPECT_EQ(WebGLManager::Instance()->GetKey("never"), std::nullopt);
    EXPECT_TRUE(log->Contains("can not fine key = never"));
    // This encoder turns a space into "+", while the sharing test below expects "%20". The two are
    // not interchangeable. The é becomes two escapes, one for each of its UTF-8 bytes.
    EXPECT_EQ(WebGLManager::Instance()->UrlEncode("a b&c=d/é"), "a+b%26c%3Dd%2F%C3%A9");
}

TEST_F(NativeBridgesTest, SharingGoesThroughThePlatformOpener) {
    // The platform played by default is Android: everything is recorded, nothing runs.
    Share::Instance()->ShareText("Come and play");
    // The message alone is escaped; the address in front of it goes out as given, or its "?" and
    // "=" would lose their meaning.
    Share::Instance()->ShareTextWithWhatsApp("https://wa.me/?text=", "Olá 100% \"win\"&more");
    Share::Instance()->SendSmsMessage("5511999", "");
    auto calls = JournalCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].action, "share_text");
    EXPECT_EQ(calls[0].target, "Come and play");
    EXPECT_EQ(calls[1].action, "open_url");
    // The message's own "%" becomes "%25", so "100% " cannot be read as the start of an escape.
    EXPECT_EQ(calls[1].target, "https://wa.me/?text=Ol%C3%A1%20100%25%20%22win%22%26more");
    // An empty message still opens the composer for the number.
    EXPECT_EQ(calls[2].action, "android_intent");
    EXPECT_EQ(calls[2].target, "smsto:5511999");
    EXPECT_EQ(Detail(calls[2].details, "extra sms_body"), "");
    for (const auto& c : calls) EXPECT_EQ(c.outcome, "recorded");
}

// Checks the order: nothing happens within the call itself, then the view gets ready, the callback
// runs, and the page is loaded.
TEST_F(NativeBridgesTest, TheWebViewToolWaitsForTheViewThenCallsBackAndLoads) {
    WritePackageFile("help.html", "<title>Help</title>");
    auto* go = Engine::GameObject::Create("ui");
    auto* view = go->AddComponent<Engine::WebView>();
    auto* tool = go->AddComponent<WebViewTool>();
    tool->webViewBlueprint = view;
    // Noted inside the callback, because a check after the wait could not tell which came first.
    bool readyAtCallback = false;
    int calls = 0;
    tool->ViewLoadUrl((root_ / "package" / "help.html").string(), [&] {
        ++calls;
        readyAtCallback = view->isInitialized();
    });
    EXPECT_EQ(calls, 0);
    // Waits for the load, the last step, so the checks on the callback below are not made too
    // early.
    ASSERT_TRUE(RunUntil([&] { return view->loadCount() == 1; }, 100));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(readyAtCallback);
    EXPECT_EQ(view->status(), 200);
    EXPECT_EQ(view->title(), "Help");

    // A tool with no view set logs one error and does not call back: the shared counter stays at
    // 1.
    auto* lonely = Engine::GameObject::Create("other")->AddComponent<WebViewTool>();
    Engine::Log::Capture log;
    lonely->ViewLoadUrl("https://example.test/", [&] { ++calls; });
    Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log->Texts(Engine::LogLevel::Error).size(), 1u);
}

TEST_F(NativeBridgesTest, ComponentsAreCreatableByNameAndTheGalleryDoesNothing) {
    // The lookups below go by name and find what this call registered.
    ScriptApi::RegisterAll();
    for (const char* name : {"ADJustMgr", "AppsFlyerMgr", "FireBaseMgr", "WebGLManager", "WebGLReceiver", "WebViewTool",
                             "NativeGalleryHelper", "WebView"}) {
        const Engine::TypeInfo* info = Engine::TypeRegistry::Find(name);
        ASSERT_NE(info, nullptr) << name;
        // Tested before the call below, since calling an empty function would end the whole run
        // instead of failing one name.
        ASSERT_TRUE(info->create) << name;
        EXPECT_NE(info->create(), nullptr) << name;
    }
    EXPECT_NE(Engine::TypeRegistry::Find("WebViewTool")->FindField("webViewBlueprint"), nullptr);

    auto* gallery = Engine::GameObject::Create("g")->AddComponent<NativeGalleryHelper>();
    bool called = false;
    gallery->SaveImage(nullptr, "album", "shot.png", [&](bool, const std::string&) { called = true; });
    // Leaves time for a late callback. `called` is captured by reference, so it has to outlive
    // these frames.
    Frames(2);
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace Tovela::Test
