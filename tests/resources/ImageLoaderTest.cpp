/*
 * Checks how a picture is found on disk or downloaded, retried, decoded, stored and announced.
 * Each case makes a loader, starts a load and steps frames until the runtime has no live task;
 * then it compares the answers, the notified names, the log and the requests the local server saw.
 * The callbacks write into members of the fixture, so a load should be settled before the case
 * ends. A picture already on disk is answered inside the call, without a frame.
 */
#include <gtest/gtest.h>

#include "platform/engine/Runtime.h"
#include "resources/ImageLoader.h"
#include "resources/ResourcesFixture.h"
#include "resources/ResourcesManager.h"
#include "support/FaultServer.h"

namespace Tovela {
namespace {

using Engine::Texture2D;
using Strings = std::vector<std::string>;
using Tovela::Test::Fault;
using Tovela::Test::FaultServer;
using Tovela::Test::MakePng;
using Tovela::Test::ReadFile;
using Tovela::Test::Text;
using Tovela::Test::WriteFile;
namespace fs = std::filesystem;

class ImageLoaderTest : public Test::ResourcesTest {
protected:
    // The time-out is kept in the fixture, not on the loader: Load uses the value of the latest
    // NewLoader call, even for an older loader.
    ImageLoader* NewLoader(int retryCount, int timeOut = 5) {
        auto* loader = Engine::GameObject::Create("Loader")->AddComponent<ImageLoader>();
        loader->retryCount = retryCount;
        loader->onImageLoaded = [this](const std::string& name) { notified_.push_back(name); };
        timeOut_ = timeOut;
        return loader;
    }
    // The name serves both as the file name in the writable directory and as the path on the
    // server.
    void Load(ImageLoader* loader, const std::string& name) {
        loader->LoadImageFromLocalOrURL(name, server_.Url("/" + name), timeOut_, [this](const auto& t) {
            answers_.push_back(t);
        });
    }
    // The loader has given up or finished: no task of it is left.
    bool Settled() { return FramesUntil([] { return Engine::Runtime::Get().liveTaskCount() == 0; }); }

    FaultServer server_;
    std::string png_ = Text(MakePng(2, 3, 9, 9, 9));
    std::vector<std::shared_ptr<Texture2D>> answers_;
    Strings notified_;
    int timeOut_ = 5;
};

TEST_F(ImageLoaderTest, FailedDownloadsAreRetriedWithCountedWarnings) {
    server_.WriteFile("face.png", png_);
    // Three failures, then the file: four requests in all and warnings numbered 1 to 3. The limit
    // of 100 plays no part.
    server_.SetFault("/face.png", Fault::Status(500).Times(3));
    ImageLoader* loader = NewLoader(100);
    Load(loader, "face.png");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(log_->Texts(Engine::LogLevel::Warning),
              (Strings{"第1次重新请求face.png", "第2次重新请求face.png", "第3次重新请求face.png"}));
    ASSERT_EQ(answers_.size(), 1u);
    EXPECT_EQ(answers_[0]->height(), 3);
    EXPECT_EQ(notified_, Strings{"face.png"});
    // The manager's picture cache holds the same texture object the callback received, not a
    // second decode.
    EXPECT_EQ(ResourcesManager::Instance()->catchImage.at("face.png"), answers_[0]);
    EXPECT_EQ(ReadFile(persistent() / "face.png"), png_);
    EXPECT_EQ(server_.RequestsFor("/face.png").size(), 4u);
}

TEST_F(ImageLoaderTest, AttemptsStopAtTheRetryCount) {
    struct Case {
        int retryCount;
        size_t requests;
        Strings warnings;
    };
    // retryCount limits the attempts, not the repeats: 1 means one request and no warning, 3 means
    // three requests with two warnings between them.
    const Case cases[] = {{1, 1, {}}, {3, 3, {"第1次重新请求gone.png", "第2次重新请求gone.png"}}};
    server_.SetFault("/gone.png", Fault::Status(404));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retryCount);
        // Requests and warnings are counted for each case, so both records start empty.
        server_.ForgetRequests();
        log_->Clear();
        Load(NewLoader(c.retryCount), "gone.png");
        ASSERT_TRUE(Settled());
        EXPECT_EQ(server_.RequestsFor("/gone.png").size(), c.requests);
        EXPECT_EQ(log_->Texts(Engine::LogLevel::Warning), c.warnings);
    }
    EXPECT_TRUE(answers_.empty());
    EXPECT_TRUE(notified_.empty());
    EXPECT_FALSE(fs::exists(persistent() / "gone.png"));
}

TEST_F(ImageLoaderTest, BadAnswersEndTheAttemptQuietly) {
    // Bytes that are not a picture: one line, no retry, no file.
    server_.WriteFile("note.png", "plain text");
    // The transfer itself succeeds, so the 100 permitted attempts are not used: repeats are for
    // failed requests, not for undecodable content.
    Load(NewLoader(100), "note.png");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(log_->Texts(Engine::LogLevel::Error), Strings{ImageLoader::kNotAPicture});
    EXPECT_EQ(server_.RequestsFor("/note.png").size(), 1u);
    EXPECT_FALSE(fs::exists(persistent() / "note.png"));

    // A server that never answers ends with the request's time-out.
    server_.SetFault("/stuck.png", Fault::Stall());
    // One attempt with a time-out of 1 ends well before the 20 second bound at which Settled would
    // report failure.
    Load(NewLoader(1, 1), "stuck.png");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(server_.RequestsFor("/stuck.png").size(), 1u);
    EXPECT_TRUE(answers_.empty());
    EXPECT_TRUE(notified_.empty());
}

TEST_F(ImageLoaderTest, PictureOnDiskNeedsNoRequest) {
    WriteFile(persistent() / "saved.png", png_);
    ImageLoader* loader = NewLoader(100);
    loader->LoadImageOnly("saved.png", server_.Url("/saved.png"), 5, loader->onImageLoaded);
    // No frame has been stepped yet, so the notification came from within the call.
    EXPECT_EQ(notified_, Strings{"saved.png"});
    Load(loader, "saved.png");
    EXPECT_EQ(answers_.size(), 1u);
    // A file that does not decode is fetched again.
    WriteFile(persistent() / "torn.png", "torn");
    server_.WriteFile("torn.png", png_);
    Load(loader, "torn.png");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(answers_.size(), 2u);
    EXPECT_EQ(ReadFile(persistent() / "torn.png"), png_);
    // The single request of the whole case belongs to torn.png; saved.png caused none.
    EXPECT_EQ(server_.Requests().size(), 1u);
}

}  // namespace
}  // namespace Tovela
