// The loose-scripts mode starts the main module with the whole script API and turns a start
// that cannot happen into the player's exit code; the frames after it are the player's.
#include "script/ScriptDevRunner.h"

#include "platform/engine/Application.h"
#include "script/ScriptFixture.h"

using namespace Tovela;
using Tovela::Testing::LogHas;

namespace {

class ScriptDevRunnerTest : public Tovela::Testing::ScriptFixture {
protected:
    void TearDown() override {
        LuaManager::looseScriptsFolder.clear();
        Engine::Application::ResetSettings();
        ScriptFixture::TearDown();
    }
    ScriptDevRunner::Options Opts(const std::string& main) {
        ScriptDevRunner::Options o;
        o.scriptsDir = std::string(TOVELA_SOURCE_DIR) + "/tests/script/data/devmode";
        o.mainModule = main;
        o.startParam = "dev";
        return o;
    }
};

TEST_F(ScriptDevRunnerTest, RunsLooseScriptsUntilTheyQuit) {
    Engine::Log::Capture log;
    ScriptDevRunner runner(Opts("Main"));
    ASSERT_FALSE(runner.Start()) << runner.reason();
    EXPECT_TRUE(log->Contains("dev: {\"len\":6,\"param\":\"dev\",\"pos\":4.0,\"twice\":42}"));
    int frames = 0;
    for (; frames < 500 && !Engine::Application::isQuitRequested(); ++frames) Engine::Runtime::Get().Step();
    EXPECT_TRUE(Engine::Application::isQuitRequested());
    EXPECT_TRUE(LogHas(*log, "dev: timer after task at frame"));
    EXPECT_LT(frames, 20);
}

TEST_F(ScriptDevRunnerTest, AStartThatCannotHappenGivesTheExitCode) {
    {
        // An error after the start is the player loop's to count.
        ScriptDevRunner runner(Opts("Broken"));
        Engine::Log::Capture log;
        int before = LuaManager::uncaughtErrors();
        ASSERT_FALSE(runner.Start());
        for (int i = 0; i < 50 && LuaManager::uncaughtErrors() == before; ++i) Engine::Runtime::Get().Step();
        EXPECT_GT(LuaManager::uncaughtErrors(), before);
        EXPECT_TRUE(LogHas(*log, "Broken.lua:3: attempt to index a nil value (local 't')"));
        LuaManager::Instance()->Reset();
    }
    auto o = Opts("Missing");
    EXPECT_EQ(ScriptDevRunner(o).Start(), ScriptDevRunner::ScriptError);
    LuaManager::Instance()->Reset();
    o.scriptsDir = "/nonexistent/folder";
    EXPECT_EQ(ScriptDevRunner(o).Start(), ScriptDevRunner::BadSetup);
    o = Opts("lib.helper");  // a module without Start
    EXPECT_EQ(ScriptDevRunner(o).Start(), ScriptDevRunner::ScriptError);
}

}  // namespace
