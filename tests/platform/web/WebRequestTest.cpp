/*
 * Drives web requests through the engine's frame loop against a test server that can stall, cut,
 * drip or hold its answers. A test sets up files and faults, sends requests, runs frames until
 * they are done, and then checks the result, the error text and what the server saw. Local files
 * take another path: they are complete as soon as they are sent, with no frame run. The transfer
 * settings belong to one shared object, so the fixture restores the defaults around each test. The
 * last tests use TLS servers with a certificate made on the spot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine/GameObject.h"
#include "platform/engine/Task.h"
#include "platform/engine/Time.h"
#include "platform/web/WebForm.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransfers.h"
#include "support/EngineTestFixture.h"
#include "support/FaultServer.h"
#include "support/NginxServer.h"
#include "support/WebFrames.h"

using namespace Engine;
using Tovela::Test::Fault;
using Tovela::Test::FaultServer;
using Tovela::Test::RunFramesUntil;

namespace {

namespace fs = std::filesystem;

// Makes a predictable body in which misplaced data tends to show. The letters step by 7, so i = 0,
// 1, 2 give a, h, o; alone that would repeat every 26 bytes. The i / 251 term shifts the sequence
// by one more letter every 251 bytes.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    return s;
}

// Reads in binary so the bytes compare exactly. A file that cannot be opened gives an empty
// string, which differs from the non-empty bodies expected here.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Looks through the whole tree for leftovers of unfinished downloads, recognised by ".part-" in
// the name. A change to how partial files are named has to be made here as well. A missing folder
// counts as having none.
bool HasPartFiles(const fs::path& dir) {
    if (!fs::exists(dir)) return false;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().filename().string().find(".part-") != std::string::npos) return true;
    }
    return false;
}

// Records what a frame task saw after each await.
class Runner : public Behaviour {
public:
    std::vector<std::string> events;
    // The strings are taken by value because the coroutine outlives the call that starts it: a
    // reference to the temporaries passed in would dangle after the first suspension. `self` is a
    // plain pointer, so the runner must live until the task ends.
    static Task Go(Runner* self, std::string remote, std::string localPath) {
        auto l = WebRequest::Get(localPath);
        long long before = Time::frameCount();
        co_await l->SendWebRequest();
        // Comparing frame counts shows whether the await let a frame pass; a local file is
        // expected not to.
        self->events.push_back(l->text() + (Time::frameCount() == before ? "@same-frame" : "@later"));
        auto r = WebRequest::Get(remote);
        co_await r->SendWebRequest();
        self->events.push_back(r->text() + (r->IsDone() ? "@done" : "@not-done"));
    }
};

class WebRequestTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A concurrency cap, speed limit or certificate left by another test would change how
        // requests behave here, so the settings start from the defaults and are put back in
        // TearDown.
        WebTransfers::Get().SetSettings(WebSettings{});
        // A fatal failure in SetUp keeps the test body from running against a dead server.
        ASSERT_TRUE(server.IsRunning());
    }
    void TearDown() override {
        WebTransfers::Get().SetSettings(WebSettings{});
        EngineTest::TearDown();
    }

    // Sends and runs frames until done (bounded); fails the test when it never ends.
    std::shared_ptr<WebRequest> Fetch(std::shared_ptr<WebRequest> req, double maxSeconds = 20) {
        // The request is returned even if the wait runs out: the expectation records the failure
        // but does not stop the caller, whose own checks then see an unfinished request.
        req->SendWebRequest();
        EXPECT_TRUE(RunFramesUntil([&] { return req->IsDone(); }, maxSeconds)) << req->url();
        return req;
    }

    FaultServer server;
};

TEST_F(WebRequestTest, GetDeliversBodyStatusAndHeaders) {
    std::string body = Pattern(200000);
    server.WriteFile("dir/with space.bin", body);
    // The URL carries the space as %20 while the file on the server has a real one, so this also
    // covers the escaping.
    auto req = Fetch(WebRequest::Get(server.Url("/dir/with%20space.bin")));
    EXPECT_EQ(req->result(), WebRequestResult::Success);
    EXPECT_FALSE(req->isNetworkError());
    EXPECT_FALSE(req->isHttpError());
    EXPECT_EQ(req->error(), "");
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(req->text(), body);
    EXPECT_EQ(req->downloadedBytes(), body.size());
    EXPECT_EQ(req->GetResponseHeader("content-length"), std::to_string(body.size()));
    EXPECT_FLOAT_EQ(req->downloadProgress(), 1.f);
}

// Every way of not getting a complete answer ends as the right kind, with a readable text.
TEST_F(WebRequestTest, FailuresEndAsTheRightKind) {
    server.WriteFile("file.bin", Pattern(100000));
    server.SetFault("/reset.bin", Fault::ResetAfter(3000));
    server.WriteFile("reset.bin", Pattern(100000));
    server.SetFault("/short.bin", Fault::ShortBy(100));
    server.WriteFile("short.bin", Pattern(100000));
    server.SetFault("/stall", Fault::Stall());
    server.SetFault("/teapot", Fault::Status(503));
    server.SetFault("/to-file", Fault::Status(302).WithHeader("Location", "file:///etc/hostname"));
    // A port nobody listens on gives a refused connection at once, without depending on an outside
    // host.
    int closedPort = FaultServer::UnusedPort();

    struct Case {
        std::string url;
        int timeout;
        WebRequestResult result;
        std::string errorStart;
    };
    // Only the stalled answer sets a time-out, of 1 second. The ftp row names the closed port on
    // purpose: it expects "Unsupported protocol" rather than a failed connection, so the scheme
    // must be refused before connecting. A file URL that names a host other than the local one is
    // refused as malformed.
    std::vector<Case> cases = {
        {server.Url("/missing.bin"), 0, WebRequestResult::ProtocolError, "HTTP/1.1 404 Not Found"},
        {server.Url("/teapot"), 0, WebRequestResult::ProtocolError, "HTTP/1.1 503"},
        {server.Url("/reset.bin"), 0, WebRequestResult::ConnectionError, "Failed to receive data"},
        {server.Url("/short.bin"), 0, WebRequestResult::ConnectionError, "Failed to receive data"},
        {server.Url("/stall"), 1, WebRequestResult::ConnectionError, "Request timeout"},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/x", 0, WebRequestResult::ConnectionError,
         "Cannot connect to destination host"},
        {"http://", 0, WebRequestResult::ConnectionError, "Malformed URL"},
        {"", 0, WebRequestResult::ConnectionError, "Malformed URL"},
        {"ftp://127.0.0.1:" + std::to_string(closedPort) + "/x", 0, WebRequestResult::ConnectionError,
         "Unsupported protocol"},
        // A remote answer must never turn into a read of a local file.
        {server.Url("/to-file"), 0, WebRequestResult::ConnectionError, "Unsupported protocol"},
        {"file:///no/such/file.txt", 0, WebRequestResult::ConnectionError, "Cannot read local file /no/such/file.txt"},
        {"file://example.com/etc/hostname", 0, WebRequestResult::ConnectionError, "Malformed URL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto req = WebRequest::Get(c.url);
        req->SetTimeout(c.timeout);
        Fetch(req);
        EXPECT_EQ(req->result(), c.result);
        // rfind from position 0 matches at the very start or not at all, so this is a "starts
        // with" test. The rest of the text may vary.
        EXPECT_EQ(req->error().rfind(c.errorStart, 0), 0u) << req->error();
        // Both flags are derived from the expected result, so a failure that sets both, or
        // neither, is caught.
        EXPECT_EQ(req->isNetworkError(), c.result == WebRequestResult::ConnectionError);
        EXPECT_EQ(req->isHttpError(), c.result == WebRequestResult::ProtocolError);
    }
    // Each kind of failure has to give its transfer slot back, or later requests would wait for
    // ever once the cap is reached.
    EXPECT_EQ(WebTransfers::Get().activeCount(), 0u);
}

TEST_F(WebRequestTest, HttpErrorKeepsTheBodyOfTheAnswer) {
    server.SetFault("/api", Fault::Body("{\"reason\":\"maintenance\"}", 500));
    auto req = Fetch(WebRequest::Get(server.Url("/api")));
    EXPECT_TRUE(req->isHttpError());
    // A status of 500 makes the request a failure, yet the body stays readable, so a caller can
    // show the reason the server gave.
    EXPECT_EQ(req->responseCode(), 500);
    EXPECT_EQ(req->text(), "{\"reason\":\"maintenance\"}");
}

// Without a time-out, only the low-speed limit ends a transfer whose server stops sending.
TEST_F(WebRequestTest, LowSpeedLimitEndsAStalledTransferWithoutTimeout) {
    WebSettings s;
    s.lowSpeedBytesPerSecond = 1000;
    s.lowSpeedSeconds = 1;
    WebTransfers::Get().SetSettings(s);
    server.SetFault("/stall", Fault::Stall());
    server.WriteFile("drip.bin", Pattern(4000));
    // At 100 bytes a second the 4000 bytes would need 40 seconds, twice what Fetch waits, so the
    // test passes only if the limit ends the transfer. Some bytes keep arriving, which a check for
    // mere silence would miss.
    server.SetFault("/drip.bin", Fault::Drip(100, 1));  // far below the limit, never silent

    for (const char* path : {"/stall", "/drip.bin"}) {
        SCOPED_TRACE(path);
        auto req = Fetch(WebRequest::Get(server.Url(path)));
        EXPECT_TRUE(req->isNetworkError());
        // The text tells this ending apart from "Request timeout", which is also a network error.
        EXPECT_NE(req->error().find("too slow"), std::string::npos) << req->error();
    }
}

TEST_F(WebRequestTest, ProgressRisesWhileTheBodyArrives) {
    server.WriteFile("slow.bin", Pattern(40000));
    // Four pieces of 10000 bytes, 0.2 seconds apart, leave many frames in which the body is partly
    // there.
    server.SetFault("/slow.bin", Fault::Drip(10000, 0.2));
    auto req = WebRequest::Get(server.Url("/slow.bin"));
    req->SendWebRequest();
    std::vector<float> seen;
    ASSERT_TRUE(RunFramesUntil([&] {
        // Progress is read before IsDone is asked, so the look that ends the loop also records the
        // final value. Repeated values are dropped to keep the list short.
        float p = req->downloadProgress();
        if (seen.empty() || seen.back() != p) seen.push_back(p);
        return req->IsDone();
    }));
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Needed beside the order check: a progress that jumped straight from 0 to 1 would be sorted
    // too.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](float p) { return p > 0.f && p < 1.f; }));
    EXPECT_EQ(seen.back(), 1.f);
}

TEST_F(WebRequestTest, PostSendsExactBodyAndHeaders) {
    // Text outside ASCII makes the byte length differ from the number of characters, so a length
    // counted in characters would cut the body.
    std::string json = "{\"name\":\"玩家\",\"n\":1}";
    auto raw = WebRequest::Post(server.Url("/raw"), json, "application/json");
    raw->SetRequestHeader("X-Token", "abc");
    raw->SetRequestHeader("x-token", "def");  // replaces, whatever the case
    Fetch(raw);
    EXPECT_EQ(raw->result(), WebRequestResult::Success);
    EXPECT_EQ(raw->text(), json);  // the server echoes

    WebForm form;
    form.AddField("user name", "a&b=c");
    form.AddField("lang", "中");
    auto formReq = Fetch(WebRequest::Post(server.Url("/form"), form));
    EXPECT_EQ(formReq->result(), WebRequestResult::Success);

    // Fetch waits for the first request before the second is sent, so the order of the records is
    // certain.
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, json);
    EXPECT_EQ(seen[0].Header("Content-Type"), "application/json");
    EXPECT_EQ(seen[0].Header("X-Token"), "def");
    // libcurl can add "Expect: 100-continue" to a POST by itself and then wait for an interim
    // answer before sending the body. None may reach the server.
    EXPECT_EQ(seen[0].Header("Expect"), "");
    // A space becomes +, the & and = inside the value are escaped so they do not split the field,
    // and 中 is written as its three UTF-8 bytes.
    EXPECT_EQ(seen[1].body, "user+name=a%26b%3Dc&lang=%E4%B8%AD");
    EXPECT_EQ(seen[1].Header("Content-Type"), "application/x-www-form-urlencoded");
}

TEST_F(WebRequestTest, FormEscapesLikeAnHtmlForm) {
    struct Case {
        std::string in, out;
    };
    // Form escaping differs from plain URL escaping: * stays and ~ is escaped. Text outside ASCII
    // goes byte by byte, so é gives two escapes. The last case passes its length because a string
    // built from the literal alone would end at the zero byte.
    for (const auto& c : std::vector<Case>{{"a b", "a+b"},
                                           {"AZaz09-_.*", "AZaz09-_.*"},
                                           {"&=+%/?#~!'()", "%26%3D%2B%25%2F%3F%23%7E%21%27%28%29"},
                                           {"é", "%C3%A9"},
                                           {std::string("\0\n", 2), "%00%0A"}}) {
        EXPECT_EQ(WebForm::Escape(c.in), c.out) << c.in;
    }
}

// Local files are read when sent: the request is done before any frame runs.
TEST_F(WebRequestTest, LocalFilesAreReadAtOnceByUrlOrPath) {
    fs::path dir = root_ / "package" / "sub dir";
    fs::create_directories(dir);
    std::ofstream(dir / "config.bytes", std::ios::binary) << "{\"channel\":1}";

    std::string path = (dir / "config.bytes").string();
    std::string encoded = (root_ / "package").string() + "/sub%20dir/config.bytes";
    // The same file as a bare path, as a URL with a raw space, as an escaped URL, and with
    // "localhost" and a query. The query must not become part of the file name.
    for (const std::string& url : {path, "file://" + path, "file://" + encoded, "file://localhost" + encoded + "?t=5"}) {
        SCOPED_TRACE(url);
        auto req = WebRequest::Get(url)->SendWebRequest();
        // No frame has run since the request was sent, so this fails if the read is put off to the
        // frame loop.
        ASSERT_TRUE(req->IsDone());
        EXPECT_EQ(req->result(), WebRequestResult::Success) << req->error();
        // A local read reports 200 as a web answer would, so callers can treat both alike. The URL
        // also reads back with its scheme when a bare path was given.
        EXPECT_EQ(req->responseCode(), 200);
        EXPECT_EQ(req->text(), "{\"channel\":1}");
        EXPECT_EQ(req->url().rfind("file://", 0), 0u);
    }
    // A folder exists but cannot be read as a file, so it has to end as an error and not as an
    // empty success.
    auto folder = WebRequest::Get(dir.string())->SendWebRequest();
    EXPECT_TRUE(folder->isNetworkError());
    EXPECT_NE(folder->error().find("folder"), std::string::npos);
}

TEST_F(WebRequestTest, AwaitingInAFrameTaskResumesOnceDone) {
    server.WriteFile("a.txt", "remote");
    fs::path local = root_ / "package" / "b.txt";
    std::ofstream(local) << "local";

    auto* go = GameObject::Create("runner");
    auto* runner = go->AddComponent<Runner>();
    auto handle = runner->StartTask(Runner::Go(runner, server.Url("/a.txt"), local.string()));
    ASSERT_TRUE(RunFramesUntil([&] { return handle.IsDone(); }));
    // The order matters as well as the texts: the local read finishes without giving up the frame,
    // then the remote one resumes the task once its request is done.
    EXPECT_EQ(runner->events, (std::vector<std::string>{"local@same-frame", "remote@done"}));
}

TEST_F(WebRequestTest, StreamsIntoAFileReplacedOnlyOnSuccess) {
    std::string body = Pattern(300000);
    server.WriteFile("big.bin", body);
    server.WriteFile("cut.bin", body);
    server.SetFault("/cut.bin", Fault::ResetAfter(100000));
    // The "games/a" folders are not made here, so the download has to create them.
    fs::path out = root_ / "persistent" / "games" / "a" / "big.bin";

    auto ok = WebRequest::Get(server.Url("/big.bin"));
    ok->SetDownloadFile(out.string());
    Fetch(ok);
    EXPECT_EQ(ok->result(), WebRequestResult::Success) << ok->error();
    // A body streamed to a file is not kept in memory as well, though the byte count still covers
    // all of it.
    EXPECT_TRUE(ok->data().empty());
    EXPECT_EQ(ok->downloadedBytes(), body.size());
    EXPECT_EQ(ReadFile(out), body);

    // A cut transfer and an HTTP error both leave the earlier file as it was.
    for (const char* path : {"/cut.bin", "/missing.bin"}) {
        SCOPED_TRACE(path);
        // Both requests name the file written above. The 404 matters because its answer may carry
        // a body of its own, which must not replace good content.
        auto bad = WebRequest::Get(server.Url(path));
        bad->SetDownloadFile(out.string());
        Fetch(bad);
        EXPECT_NE(bad->result(), WebRequestResult::Success);
        EXPECT_EQ(ReadFile(out), body);
    }
    // Failed downloads must clean up after themselves, not merely leave the target alone.
    EXPECT_FALSE(HasPartFiles(root_ / "persistent"));

    // A local source streams into a file as well.
    auto copy = WebRequest::Get(out.string());
    copy->SetDownloadFile((root_ / "persistent" / "copy.bin").string());
    // No frames are run: a local source is copied in full when it is sent.
    copy->SendWebRequest();
    EXPECT_EQ(copy->result(), WebRequestResult::Success);
    EXPECT_EQ(ReadFile(root_ / "persistent" / "copy.bin"), body);
}

TEST_F(WebRequestTest, StreamingIntoAnUnwritablePlaceIsANetworkError) {
    server.WriteFile("a.bin", "data");
    // An ordinary file stands where the path needs a folder, so the write fails whatever rights
    // the tests run with, which a read-only folder would not ensure.
    fs::path blocker = root_ / "persistent" / "plain-file";
    std::ofstream(blocker) << "x";
    auto req = WebRequest::Get(server.Url("/a.bin"));
    req->SetDownloadFile((blocker / "below-a-file.bin").string());
    Fetch(req);
    EXPECT_TRUE(req->isNetworkError());
    EXPECT_EQ(req->error().rfind("Failed to write the response", 0), 0u) << req->error();
}

TEST_F(WebRequestTest, AbortAndReleaseEndTransfersAtOnce) {
    server.SetFault("/stall*", Fault::Stall());
    WebSettings s;
    // With one slot, the first request runs and the second has to wait, so the test covers
    // aborting in both states.
    s.maxConcurrent = 1;
    WebTransfers::Get().SetSettings(s);

    auto running = WebRequest::Get(server.Url("/stall/1"))->SendWebRequest();
    auto queued = WebRequest::Get(server.Url("/stall/2"))->SendWebRequest();
    Frames(3);
    EXPECT_EQ(WebTransfers::Get().activeCount(), 1u);
    EXPECT_EQ(WebTransfers::Get().queuedCount(), 1u);

    // The queued request goes first, so the slot freed by the running one cannot start it before
    // it is aborted.
    queued->Abort();
    running->Abort();
    for (auto& r : {running, queued}) {
        EXPECT_TRUE(r->IsDone());
        EXPECT_TRUE(r->isNetworkError());
        EXPECT_EQ(r->error(), "Request aborted");
        r->Abort();  // a second abort changes nothing
        EXPECT_EQ(r->error(), "Request aborted");
    }
    EXPECT_EQ(WebTransfers::Get().activeCount(), 0u);

    // Dropping the last holder of a request in flight frees its slot for the next one.
    server.WriteFile("next.txt", "next");
    auto dropped = WebRequest::Get(server.Url("/stall/3"))->SendWebRequest();
    auto next = WebRequest::Get(server.Url("/next.txt"))->SendWebRequest();
    Frames(2);
    // `dropped` is the sole holder and its answer never comes. `next` can therefore finish only if
    // releasing the request ends its transfer and hands over the slot.
    dropped.reset();
    ASSERT_TRUE(RunFramesUntil([&] { return next->IsDone(); }));
    EXPECT_EQ(next->text(), "next");
    EXPECT_EQ(WebTransfers::Get().queuedCount(), 0u);
}

TEST_F(WebRequestTest, CapHoldsTheRestQueuedAtProgressZero) {
    WebSettings s;
    s.maxConcurrent = 2;
    WebTransfers::Get().SetSettings(s);
    // Held answers keep the first two transfers running for as long as the test looks.
    server.SetFault("/slow/*", Fault::Hold());
    std::vector<std::shared_ptr<WebRequest>> reqs;
    for (int i = 0; i < 5; ++i) {
        server.WriteFile("slow/" + std::to_string(i), std::string(1000, 'x'));
        reqs.push_back(WebRequest::Get(server.Url("/slow/" + std::to_string(i)))->SendWebRequest());
    }
    size_t mostActive = 0;
    bool queuedShowedProgress = false;
    // Called each frame: notes the highest number of running transfers and whether a waiting
    // request showed progress, and returns true once all are done.
    auto look = [&] {
        mostActive = std::max(mostActive, WebTransfers::Get().activeCount());
        for (size_t i = 2; i < reqs.size(); ++i) {
            // Requests leave the queue in the order sent, so request i still waits if at least 5 -
            // i are queued. With three queued these are 2, 3 and 4; with two, only 3 and 4.
            if (!reqs[i]->IsDone() && WebTransfers::Get().queuedCount() > reqs.size() - 1 - i &&
                reqs[i]->downloadProgress() != 0.f)
                queuedShowedProgress = true;
        }
        return std::all_of(reqs.begin(), reqs.end(), [](auto& r) { return r->IsDone(); });
    };
    // Waits until the first two requests have reached the server, so the samples that follow are
    // taken with both slots in use.
    ASSERT_TRUE(RunFramesUntil([&] {
        look();
        return server.Requests().size() == 2;
    }));
    // The condition is never true, so this runs for the full 0.2 seconds while look() still
    // samples each frame. Its result is ignored because running out of time is the plan.
    RunFramesUntil([&] { return look() && false; }, 0.2);  // a while with both answers held
    EXPECT_EQ(WebTransfers::Get().queuedCount(), 3u);
    // Three of these paths have not been asked for yet; releasing them now keeps their answers
    // from being held when their turn comes.
    for (int i = 0; i < 5; ++i) server.Release("/slow/" + std::to_string(i));
    ASSERT_TRUE(RunFramesUntil(look));
    // Exactly 2 shows that the cap was reached as well as kept.
    EXPECT_EQ(mostActive, 2u);
    EXPECT_FALSE(queuedShowedProgress);
    for (auto& r : reqs) EXPECT_EQ(r->result(), WebRequestResult::Success) << r->error();
}

// The time-out of a queued request starts when it is handed to curl, not when it was sent.
TEST_F(WebRequestTest, QueuedRequestTimeoutStartsWithItsTransfer) {
    WebSettings s;
    s.maxConcurrent = 1;
    WebTransfers::Get().SetSettings(s);
    server.WriteFile("first", "1");
    server.WriteFile("second", "2");
    server.SetFault("/first", Fault::Hold());
    auto first = WebRequest::Get(server.Url("/first"))->SendWebRequest();
    auto second = WebRequest::Get(server.Url("/second"));
    second->SetTimeout(2);
    second->SendWebRequest();
    // The second waits in the queue for longer than its time-out (had its clock started when it
    // was sent, it would be over now); its own transfer then has the whole time-out.
    auto queuedSince = std::chrono::steady_clock::now();
    // Measured on the real clock, since the transfer's time-out runs in real time. Waiting 3
    // seconds goes past the 2 second time-out, and 10 seconds bounds the wait.
    RunFramesUntil([&] { return std::chrono::steady_clock::now() - queuedSince > std::chrono::seconds(3); }, 10);
    EXPECT_FALSE(second->IsDone()) << second->error();
    server.Release("/first");
    ASSERT_TRUE(RunFramesUntil([&] { return first->IsDone() && second->IsDone(); }));
    EXPECT_EQ(first->result(), WebRequestResult::Success);
    EXPECT_EQ(second->result(), WebRequestResult::Success) << second->error();
}

TEST_F(WebRequestTest, SequentialRequestsReuseTheConnection) {
    server.WriteFile("a", "a");
    server.WriteFile("b", "b");
    Fetch(WebRequest::Get(server.Url("/a")));
    Fetch(WebRequest::Get(server.Url("/b")));
    auto seen = server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    // The client's port identifies its TCP connection, so equal ports mean the second request used
    // the first one's. Fetching one after the other matters, as the connection has to be idle
    // again to be reused.
    EXPECT_EQ(seen[0].clientPort, seen[1].clientPort);
}

TEST_F(WebRequestTest, TlsPeerIsVerified) {
    auto pair = Tovela::Test::MakeSelfSignedCertificate(root_.string());
    // Returns from the test, so the empty result is not dereferenced below.
    if (!pair) GTEST_FAIL() << "could not make a test certificate";
    FaultServer tls({.root = "", .certFile = pair->first, .keyFile = pair->second});
    ASSERT_TRUE(tls.IsRunning());
    tls.WriteFile("secret.txt", "over tls");

    // Under the default settings nothing vouches for a self-signed certificate, so the request
    // must fail before any content is delivered.
    auto untrusted = Fetch(WebRequest::Get(tls.Url("/secret.txt")));
    EXPECT_TRUE(untrusted->isNetworkError());
    EXPECT_EQ(untrusted->error().rfind("Unable to complete SSL connection", 0), 0u) << untrusted->error();

    WebSettings s;
    // A self-signed certificate is its own issuer, so naming it as the authority is enough. URL
    // and server stay the same, which leaves trust as the one difference between the two requests.
    s.caInfo = pair->first;
    WebTransfers::Get().SetSettings(s);
    auto trusted = Fetch(WebRequest::Get(tls.Url("/secret.txt")));
    EXPECT_EQ(trusted->result(), WebRequestResult::Success) << trusted->error();
    EXPECT_EQ(trusted->text(), "over tls");
}

// Requests sent together to an HTTP/2 server wait for its one connection instead of each
// opening their own.
TEST_F(WebRequestTest, Http2RequestsShareOneConnection) {
    auto cert = Tovela::Test::MakeSelfSignedCertificate(root_.string());
    if (!cert) GTEST_FAIL() << "could not make a test certificate";
    fs::path www = root_ / "www";
    fs::create_directories(www);
    // Each file has its own length, so an answer delivered to the wrong request on the shared
    // connection fails the comparison.
    for (int i = 0; i < 8; ++i) std::ofstream(www / ("f" + std::to_string(i))) << Pattern(20000 + i);
    Tovela::Test::NginxServer nginx({.root = www.string(), .certFile = cert->first, .keyFile = cert->second});
    // A machine without nginx skips the test, while an installed nginx that does not start is a
    // failure.
    if (!nginx.IsAvailable()) GTEST_SKIP() << "nginx is not installed";
    ASSERT_TRUE(nginx.IsRunning());

    WebSettings s;
    s.caInfo = cert->first;
    WebTransfers::Get().SetSettings(s);
    std::vector<std::shared_ptr<WebRequest>> reqs;
    // All eight are sent with no frame between them, so none can profit from a connection an
    // earlier one has already finished with.
    for (int i = 0; i < 8; ++i) reqs.push_back(WebRequest::Get(nginx.Url("/f" + std::to_string(i)))->SendWebRequest());
    ASSERT_TRUE(RunFramesUntil([&] { return std::all_of(reqs.begin(), reqs.end(), [](auto& r) { return r->IsDone(); }); }));
    for (size_t i = 0; i < reqs.size(); ++i) {
        EXPECT_EQ(reqs[i]->result(), WebRequestResult::Success) << reqs[i]->error();
        EXPECT_EQ(reqs[i]->text(), Pattern(20000 + i));
    }

    // The server is stopped before its log is read, so no entry is still to come.
    nginx.Stop();
    auto log = nginx.AccessLog();
    ASSERT_EQ(log.size(), 8u);
    // The first field of a log line names the connection. If the first line starts with 7, each
    // line has to start with "7 HTTP/2.0 200 ", which checks connection, protocol and status
    // together.
    std::string connection = log[0].substr(0, log[0].find(' '));
    for (const auto& line : log) {
        EXPECT_EQ(line.rfind(connection + " HTTP/2.0 200 ", 0), 0u) << line;
    }
}

}  // namespace
