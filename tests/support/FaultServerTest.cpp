/*
 * Checks the test server itself. The fixture owns a FaultServer, the tests set faults on it and
 * send real requests through WebRequest, and then compare both the answers and the server's own
 * request log. GoogleTest builds a new fixture for each test, so faults and logged requests don't
 * carry over.
 */
#include <gtest/gtest.h>

#include "platform/web/WebRequest.h"
#include "support/EngineTestFixture.h"
#include "support/FaultServer.h"
#include "support/WebFrames.h"

using Engine::WebRequest;
using Tovela::Test::Fault;
using Tovela::Test::FaultServer;

namespace {

class FaultServerTest : public Tovela::Test::EngineTest {
protected:
    // Pumps frames until the request is done, so callers can read the result at once.
    std::shared_ptr<WebRequest> Get(const std::string& path) {
        auto req = WebRequest::Get(server.Url(path))->SendWebRequest();
        EXPECT_TRUE(Tovela::Test::RunFramesUntil([&] { return req->IsDone(); }));
        return req;
    }
    FaultServer server;
};

// The faults that later suites rely on but the web request tests do not already cover.
TEST_F(FaultServerTest, FaultsApplyByPathPrefixAndCount) {
    ASSERT_TRUE(server.IsRunning());
    std::string body(1000, 'x');
    server.WriteFile("a/one.bin", body);
    server.WriteFile("a/two.bin", body);
    server.WriteFile("b/three.bin", body);
    // The count belongs to the prefix, not to each path: one.bin and two.bin use up one each, so
    // the third request gets the file.
    server.SetFault("/a/*", Fault::Status(503).Times(2));
    server.SetFault("/b/three.bin", Fault::Corrupt());

    EXPECT_EQ(Get("/a/one.bin")->responseCode(), 503);
    EXPECT_EQ(Get("/a/two.bin")->responseCode(), 503);
    EXPECT_EQ(Get("/a/one.bin")->text(), body);  // used up: the path behaves normally again

    auto corrupt = Get("/b/three.bin");
    EXPECT_EQ(corrupt->downloadedBytes(), body.size());
    EXPECT_EQ(corrupt->text().find('x'), std::string::npos);

    server.ClearFaults();
    EXPECT_EQ(Get("/b/three.bin")->text(), body);
    EXPECT_EQ(Get("/%2e%2e/%2e%2e/%2e%2e/etc/hostname")->responseCode(), 404);  // never outside the root

    auto seen = server.Requests();
    // Six calls of Get so far: three under /a, two for three.bin and the 404. ClearFaults left the
    // log alone.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[2].path, "/a/one.bin");
    EXPECT_EQ(seen[2].method, "GET");
    server.ForgetRequests();
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(FaultServerTest, StopsAndRefusesConnectionsAfterwards) {
    ASSERT_TRUE(server.IsRunning());
    // Taken while the server runs, so the request below goes to the port it really used.
    std::string url = server.Url("/x");
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    auto req = WebRequest::Get(url)->SendWebRequest();
    ASSERT_TRUE(Tovela::Test::RunFramesUntil([&] { return req->IsDone(); }));
    EXPECT_TRUE(req->isNetworkError());
}

}  // namespace
