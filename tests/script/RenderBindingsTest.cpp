// Screenshots asked for by scripts: written once the frame is complete, and only below the
// writable data directory, through the same gate as every other file a script names.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/media/Texture2D.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/SoftwareRenderer.h"
#include "platform/ui/Camera.h"
#include "widgets/RippleEffect.h"
#include "script/ScriptFixture.h"

using namespace Tovela;
namespace fs = std::filesystem;

namespace {

class RenderBindingsTest : public Tovela::Testing::ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        data = root / "data";
        outside = root / "outside";
        fs::create_directories(data);
        fs::create_directories(outside);
        Engine::Application::SetPersistentDataPath(data.string());
        Engine::Screen::SetResolution(40, 30);
        camera = Engine::GameObject::Create("Camera")->AddComponent<Engine::Camera>();
        camera->backgroundColor = Engine::Color(1, 0, 0, 1);
        WriteLuaBundle("start", {{"Start/Lua/GameMain", "GameMain = {Start = function() end}"}});
        LuaManager::Instance()->StartGame();
    }
    static std::shared_ptr<Engine::Texture2D> Picture(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto t = Engine::Texture2D::Create();
        if (!t->LoadImage(bytes)) return nullptr;
        return t;
    }
    fs::path data, outside;
    Engine::Camera* camera = nullptr;
};

}  // namespace

TEST_F(RenderBindingsTest, AScreenshotIsWrittenBelowTheWritableDirectoryWhenTheFrameEnds) {
    EXPECT_EQ(Eval("Engine.ScreenCapture.CaptureScreenshot('shots/first.png') return 'asked'"), "asked");
    const std::string full = (data / "whole.png").string();
    EXPECT_EQ(Eval("Engine.ScreenCapture.CaptureScreenshot('" + full + "') return 'asked'"), "asked");
    // Nothing is drawn while the frame is still running.
    EXPECT_FALSE(fs::exists(data / "shots/first.png"));
    Engine::Runtime::Get().Step();
    EXPECT_EQ(Engine::ScreenCapture::pending(), 0u);
    for (const fs::path& file : {data / "shots/first.png", data / "whole.png"}) {
        SCOPED_TRACE(file.string());
        auto picture = Picture(file);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width(), 40);
        EXPECT_EQ(picture->height(), 30);
        Engine::Color c = picture->GetPixel(20, 15);
        EXPECT_NEAR(c.r, 1, 0.02);  // the camera's clear colour
        EXPECT_NEAR(c.g, 0, 0.02);
    }
}

TEST_F(RenderBindingsTest, PathsOutsideTheWritableDirectoryAreRefused) {
    fs::create_directory_symlink(outside, data / "link");
    const std::string cases[] = {
        "../outside/up.png",
        (outside / "absolute.png").string(),
        (data / ".." / "outside" / "dotted.png").string(),
        "link/through-a-link.png",
        "",
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        std::string answer = Eval("local ok, err = pcall(Engine.ScreenCapture.CaptureScreenshot, '" + path +
                                  "') return tostring(ok) .. ' ' .. tostring(err)");
        EXPECT_EQ(answer.rfind("false ", 0), 0u) << answer;
        EXPECT_NE(answer.find("is refused"), std::string::npos) << answer;
        EXPECT_NE(answer.find("screenshots go below the writable data directory " + data.string()), std::string::npos)
            << answer;
    }
    EXPECT_EQ(Engine::ScreenCapture::pending(), 0u);
    Engine::Runtime::Get().Step();
    EXPECT_TRUE(fs::is_empty(outside));
}

// The ripple effect on the camera redraws the camera's image through its material: still water
// until a droplet falls, then a ring around the droplet's point.
TEST_F(RenderBindingsTest, TheRippleEffectRedrawsItsCamerasImage) {
    auto* ripple = camera->gameObject()->AddComponent<RippleEffect>();
    ripple->c = camera;
    Engine::Runtime::Get().Step();  // the effect's first frame makes its droplets and material
    Engine::SoftwareRenderer renderer;
    auto differing = [](const Engine::Frame& a, const Engine::Frame& b) {
        int n = 0;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) n += a.At(x, y) == b.At(x, y) ? 0 : 1;
        return n;
    };
    ripple->SetEnabled(false);
    Engine::Frame plain = renderer.Render();
    ripple->SetEnabled(true);
    EXPECT_EQ(differing(renderer.Render(), plain), 0);

    ripple->Emit(0.5f, 0.5f);
    for (int i = 0; i < 10; ++i) Engine::Runtime::Get().Step();  // 0.2 s: the front is 0.25 out
    Engine::Frame waves = renderer.Render();
    EXPECT_GT(differing(waves, plain), 20);
    EXPECT_NE(waves.At(20, 15), plain.At(20, 15));  // the droplet's point
    EXPECT_EQ(waves.At(0, 0), plain.At(0, 0));      // far ahead of the front
    EXPECT_EQ(waves.At(39, 29), plain.At(39, 29));
}
