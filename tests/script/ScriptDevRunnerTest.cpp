// The development mode runs loose scripts with the whole script API and turns the way the run
// ends into the player's exit code.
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
        o.maxFrames = 500;
        o.realClock = false;
        o.startParam = "dev";
        return o;
    }
};

TEST_F(ScriptDevRunnerTest, RunsLooseScriptsUntilTheyQuit) {
    Engine::Log::Capture log;
    ScriptDevRunner runner(Opts("Main"));
    EXPECT_EQ(runner.Run(), ScriptDevRunner::Quit) << runner.reason();
    EXPECT_TRUE(log->Contains("dev: {\"len\":6,\"param\":\"dev\",\"pos\":4.0,\"twice\":42}"));
    EXPECT_TRUE(LogHas(*log, "dev: timer after task at frame"));
    EXPECT_LT(runner.frames(), 20);
}

TEST_F(ScriptDevRunnerTest, EndsWithTheRightCode) {
    {
        ScriptDevRunner runner(Opts("Broken"));
        Engine::Log::Capture log;
        EXPECT_EQ(runner.Run(), ScriptDevRunner::ScriptError);
        EXPECT_TRUE(LogHas(*log, "Broken.lua:3: attempt to index a nil value (local 't')"));
        LuaManager::Instance()->Reset();
    }
    auto o = Opts("Missing");
    EXPECT_EQ(ScriptDevRunner(o).Run(), ScriptDevRunner::ScriptError);
    LuaManager::Instance()->Reset();
    o.scriptsDir = "/nonexistent/folder";
    EXPECT_EQ(ScriptDevRunner(o).Run(), ScriptDevRunner::BadSetup);
    o = Opts("lib.helper");  // a module without Start
    EXPECT_EQ(ScriptDevRunner(o).Run(), ScriptDevRunner::ScriptError);
}

}  // namespace
