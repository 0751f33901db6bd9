// The web view stand-in: ready one frame after it wakes, then loads pages through the web layer
// and keeps their status and title.
#include "ServicesFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/services/WebView.h"
#include "support/FaultServer.h"

namespace Tovela::Test {
namespace {

using Engine::WebView;

class WebViewTest : public ServicesTest {};

TEST_F(WebViewTest, InitialisesAfterOneFrameThenLoadsPagesWithTheirStatusAndTitle) {
    FaultServer server;
    ASSERT_TRUE(server.IsRunning());
    // The title is awkward on purpose: an upper-case tag with an attribute, line breaks inside,
    // and entities. The parser has to match tags in any case, skip attributes, trim white space
    // and decode &amp; to pass.
    server.WriteFile("page.html", "<html><head><TITLE lang=\"en\">\n  Prizes &amp; \"Rules\"\n</title></head></html>");

    auto* view = Engine::GameObject::Create("web")->AddComponent<WebView>();
    EXPECT_FALSE(view->isInitialized());
    Frames(1);
    EXPECT_TRUE(view->isInitialized());

    view->LoadURL(server.Url("/page.html"));
    // LoadURL only starts the load, so the page has to be waited for by running frames until the
    // load count moves.
    EXPECT_TRUE(view->isLoading());
    ASSERT_TRUE(RunUntil([&] { return view->loadCount() == 1; }));
    EXPECT_EQ(view->status(), 200);
    EXPECT_EQ(view->title(), "Prizes & \"Rules\"");
    EXPECT_EQ(view->error(), "");
    EXPECT_FALSE(view->isLoading());

    view->LoadURL(server.Url("/missing.html"));
    // A 404 also counts as a finished load, which is why the count reaches 2 here and the wait
    // does not time out.
    ASSERT_TRUE(RunUntil([&] { return view->loadCount() == 2; }));
    EXPECT_EQ(view->status(), 404);
    EXPECT_NE(view->error(), "");
    EXPECT_EQ(view->url(), server.Url("/missing.html"));
}

TEST(WebViewTitle, ReadsTheFirstTitleOnly) {
    EXPECT_EQ(WebView::TitleOf("<title>a</title><title>b</title>"), "a");
    EXPECT_EQ(WebView::TitleOf("<p>no title</p>"), "");
    // Without a closing tag there is no title at all, rather than the rest of the page.
    EXPECT_EQ(WebView::TitleOf("<title>never closed"), "");
}

}  // namespace
}  // namespace Tovela::Test
