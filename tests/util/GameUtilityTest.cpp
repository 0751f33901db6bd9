/*
 * Checks helpers for files, paths, the platform, the scene tree and the pointer, mostly through
 * their answers to missing or empty input. File tests use a scratch folder and, where silence or a
 * message matters, a log capture that must be alive while the call runs. Application, screen and
 * scene state is shared by the whole process, so the tests that change it directly reset it before
 * they end. The pointer test builds on a UI fixture that supplies the canvas, the touches and the
 * event system.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "util/GameUtility.h"
#include "platform/ui/UiTestScene.h"
#include "util/UtilFixtures.h"

using Tovela::GameUtility;
using Tovela::Test::Get;
using Tovela::Test::Put;
using Tovela::Test::UtilDir;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TEST(GameUtility, SafeReadersAnswerNoneForMissingFilesWithoutALogLine) {
    UtilDir dir;
    Engine::Log::Capture log;
    EXPECT_FALSE(GameUtility::SafeReadAllBytes(dir / "missing"));
    EXPECT_FALSE(GameUtility::SafeReadAllText(""));
    EXPECT_FALSE(GameUtility::SafeReadAllLines(dir / "missing"));
    // A missing file or an empty path is an ordinary answer, not an error; real read failures do
    // log, as the failure test shows.
    EXPECT_TRUE(log->Lines().empty());

    // The content mixes all three line endings. Each of \r\n, \r and \n ends one line, the blank
    // line is kept, and the final break adds no empty entry. Reading as text removes the leading
    // mark but keeps the breaks as they are.
    Put(dir / "lines.txt", "\xEF\xBB\xBFone\r\ntwo\rthree\n\nfive\n");
    EXPECT_EQ(*GameUtility::SafeReadAllLines(dir / "lines.txt"), (Lines{"one", "two", "three", "", "five"}));
    EXPECT_EQ(*GameUtility::SafeReadAllText(dir / "lines.txt"), "one\r\ntwo\rthree\n\nfive\n");
    // 3 bytes of mark, 5 for the first line, 4, 6, 1 and 5 for the others: 24.
    EXPECT_EQ(GameUtility::SafeReadAllBytes(dir / "lines.txt")->size(), 24u);  // the mark stays in bytes
}

TEST(GameUtility, SafeWritersCreateFoldersAndReplaceReadOnlyFiles) {
    UtilDir dir;
    EXPECT_TRUE(GameUtility::SafeWriteAllText(dir / "new/deeper/a.txt", "文字"));
    EXPECT_EQ(Get(dir / "new/deeper/a.txt"), "文字");

    Put(dir / "ro.bin", "old");
    // Without the write permission a plain overwrite could fail; the writer has to get past it,
    // and the file is writable afterwards.
    fs::permissions(dir / "ro.bin", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(GameUtility::SafeWriteAllBytes(dir / "ro.bin", std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Get(dir / "ro.bin"), std::string("\1\2\3"));
    EXPECT_NE(fs::status(dir / "ro.bin").permissions() & fs::perms::owner_write, fs::perms::none);

    EXPECT_TRUE(GameUtility::SafeWriteAllLines(dir / "l.txt", {"a", "b"}));
    // The last line gets a break too.
    EXPECT_EQ(Get(dir / "l.txt"), "a\nb\n");
    EXPECT_FALSE(GameUtility::SafeWriteAllText("", "x"));
}

TEST(GameUtility, FailuresAreLoggedWithTheirOwnMessage) {
    UtilDir dir;
    Put(dir / "file", "x");
    std::string under = dir / "file/child.txt";  // a path whose folder is a file
    // The writers, the clearing and the copy are aimed at a path that cannot exist. The readers
    // get the folder itself, because a missing path would make them answer none without a log
    // line. The prefix is the message up to the point where the system's cause follows.
    struct Case {
        std::function<bool()> call;
        std::string prefix;
    } cases[] = {
        {[&] { return GameUtility::SafeWriteAllBytes(under, std::string_view("x")); },
         "SafeWriteAllBytes failed! path = " + under + " with err = "},
        {[&] { return GameUtility::SafeWriteAllLines(under, {"x"}); },
         "SafeWriteAllLines failed! path = " + under + " with err = "},
        {[&] { return GameUtility::SafeWriteAllText(under, "x"); },
         "SafeWriteAllText failed! path = " + under + " with err = "},
        {[&] { return GameUtility::SafeReadAllBytes(dir.path()).has_value(); },
         "SafeReadAllBytes failed! path = " + dir.path() + " with err = "},
        {[&] { return GameUtility::SafeReadAllLines(dir.path()).has_value(); },
         "SafeReadAllLines failed! path = " + dir.path() + " with err = "},
        {[&] { return GameUtility::SafeReadAllText(dir.path()).has_value(); },
         "SafeReadAllText failed! path = " + dir.path() + " with err = "},
        {[&] { return GameUtility::SafeClearDir(under); }, "SafeClearDir failed! path = " + under + " with err = "},
        {[&] { return GameUtility::SafeCopyFile(dir / "file", under); },
         "SafeCopyFile failed! formFile = " + (dir / "file") + ", toFile = " + under + ", with err = "},
    };
    for (auto& c : cases) {
        // A fresh capture for each case, so the count below covers this call alone.
        Engine::Log::Capture log;
        EXPECT_FALSE(c.call()) << c.prefix;
        auto errors = log->Texts(Engine::LogLevel::Error);
        // Asserted rather than expected, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.prefix;
        EXPECT_TRUE(StartsWith(errors[0], c.prefix)) << errors[0];
        EXPECT_GT(errors[0].size(), c.prefix.size()) << "the cause is missing";
    }
}

TEST(GameUtility, FileAndFolderOperationsOnPresentAndMissingPaths) {
    UtilDir dir;
    Put(dir / "tree/a/b.txt", "b");
    Put(dir / "tree/ro.txt", "r");
    // Clearing must also remove read-only files.
    fs::permissions(dir / "tree/ro.txt", fs::perms::owner_read);
    EXPECT_TRUE(GameUtility::SafeClearDir(dir / "tree"));
    EXPECT_TRUE(fs::is_directory(dir / "tree"));
    EXPECT_TRUE(fs::is_empty(dir / "tree"));
    EXPECT_TRUE(GameUtility::SafeDeleteDir(dir / "tree"));
    EXPECT_FALSE(fs::exists(dir / "tree"));
    // Deleting what is already gone succeeds, so callers need not check first.
    EXPECT_TRUE(GameUtility::SafeDeleteDir(dir / "tree"));
    EXPECT_TRUE(GameUtility::SafeClearDir(""));
    EXPECT_TRUE(GameUtility::SafeDeleteFile(dir / "none"));

    Put(dir / "src.txt", "new");
    Put(dir / "dst.txt", "old");
    // An empty source is refused, but a missing one on the next line answers true and leaves the
    // target alone. A true result therefore does not prove that anything was moved.
    EXPECT_FALSE(GameUtility::SafeRenameFile("", dir / "dst.txt"));
    EXPECT_TRUE(GameUtility::SafeRenameFile(dir / "none", dir / "dst.txt"));
    EXPECT_EQ(Get(dir / "dst.txt"), "old");
    // An existing target is replaced.
    EXPECT_TRUE(GameUtility::SafeRenameFile(dir / "src.txt", dir / "dst.txt"));
    EXPECT_EQ(Get(dir / "dst.txt"), "new");
    EXPECT_FALSE(fs::exists(dir / "src.txt"));

    // Copying differs from renaming: a missing source is a failure.
    EXPECT_FALSE(GameUtility::SafeCopyFile(dir / "none", dir / "x"));
    EXPECT_TRUE(GameUtility::SafeCopyFile(dir / "dst.txt", dir / "copies/deep/c.txt"));
    EXPECT_EQ(Get(dir / "copies/deep/c.txt"), "new");
}

TEST(GameUtility, FolderListings) {
    UtilDir dir;
    for (const char* f : {"a.PNG", "b.lua", "sub/c.png", "sub/deeper/d.txt", "sub/noext"}) Put(dir / f, f);
    // Turns relative names into the full paths the listings return; the order is compared too.
    auto files = [&](const Lines& rel) {
        Lines out;
        for (const auto& r : rel) out.push_back(dir / r);
        return out;
    };
    // With false the list names the extensions to keep, compared without regard to case, so a.PNG
    // matches ".png".
    EXPECT_EQ(*GameUtility::GetSpecifyFilesInFolder(dir.path(), Lines{".png"}, false), files({"a.PNG", "sub/c.png"}));
    // With true the list names what to leave out, and the empty entry stands for files without an
    // extension: a.PNG, sub/c.png and sub/noext drop out.
    EXPECT_EQ(*GameUtility::GetSpecifyFilesInFolder(dir.path(), Lines{".png", ""}, true),
              files({"b.lua", "sub/deeper/d.txt"}));
    EXPECT_EQ(*GameUtility::GetAllFilesInFolder(dir.path()),
              files({"a.PNG", "b.lua", "sub/c.png", "sub/deeper/d.txt", "sub/noext"}));
    // The pattern *.* also takes sub/noext, which has no dot, so it means every file.
    EXPECT_EQ(*GameUtility::GetSpecifyFilesInFolder(dir.path(), "*.*"), *GameUtility::GetAllFilesInFolder(dir.path()));
    EXPECT_EQ(*GameUtility::GetSpecifyFilesInFolder(dir.path(), "?.lua"), files({"b.lua"}));
    EXPECT_EQ(*GameUtility::GetAllDirsInFolder(dir.path()), files({"sub", "sub/deeper"}));
    // An empty folder name gives no list at all, which is not the same as an empty list.
    EXPECT_FALSE(GameUtility::GetAllFilesInFolder(""));
    EXPECT_FALSE(GameUtility::GetSpecifyFilesInFolder("", "*"));

    // The last part is taken as a file name, so only the folders before it are checked here; the
    // call below takes its whole path as a folder.
    GameUtility::CheckFileAndCreateDirWhenNeeded(dir / "made/for/file.txt");
    EXPECT_TRUE(fs::is_directory(dir / "made/for"));
    GameUtility::CheckDirAndCreateWhenNeeded(dir / "made/dir");
    EXPECT_TRUE(fs::is_directory(dir / "made/dir"));
}

TEST(GameUtility, PathTexts) {
    // Only the last dot of the last path part counts, and the result is in lower case. A dot in a
    // folder name is ignored, a dot at the very end gives nothing, and a name that starts with its
    // only dot is all extension.
    struct Ext {
        const char* path;
        const char* ext;
    } exts[] = {{"a/B.PNG", ".png"}, {"noext", ""}, {"dir.d/file", ""}, {"file.", ""}, {".bashrc", ".bashrc"},
                {"x.lua.bytes", ".bytes"}};
    for (auto& e : exts) EXPECT_EQ(GameUtility::GetFileExtension(e.path), e.ext) << e.path;

    EXPECT_EQ(GameUtility::FormatToEnginePath("a\\b\\c"), "a/b/c");
    EXPECT_EQ(GameUtility::FormatToSysFilePath("a/b/c"), "a\\b\\c");
    Engine::Application::SetDataPath("/game/Assets");
    // The result begins with the last folder of the data path, and either kind of slash is
    // accepted. A path outside the data path has no asset path.
    EXPECT_EQ(GameUtility::FullPathToAssetPath("\\game\\Assets\\ui\\a.png"), "Assets/ui/a.png");
    EXPECT_EQ(GameUtility::FullPathToAssetPath("/elsewhere/a.png"), std::nullopt);
    // The data path is shared, so it must not stay set for later tests.
    Engine::Application::ResetSettings();
}

TEST(GameUtility, PlatformAndDeviceAnswers) {
    using Engine::RuntimePlatform;
    // Every platform here other than the two phones answers "Windows", Linux and the browser
    // included, so the name alone does not identify the system.
    struct Case {
        RuntimePlatform platform;
        const char* name;
        bool mobile;
    } cases[] = {{RuntimePlatform::Android, "Android", true}, {RuntimePlatform::IPhonePlayer, "IOS", true},
                 {RuntimePlatform::WindowsPlayer, "Windows", false}, {RuntimePlatform::LinuxPlayer, "Windows", false},
                 {RuntimePlatform::WebGLPlayer, "Windows", false}};
    for (auto& c : cases) {
        Engine::Application::SetPlatform(c.platform);
        EXPECT_EQ(GameUtility::GetPlatform(), c.name);
        EXPECT_EQ(GameUtility::IsMobile(), c.mobile);
    }
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(GameUtility::GetInternet(), 1);
    GameUtility::NeverSleep();
    EXPECT_EQ(Engine::Screen::sleepTimeout(), Engine::SleepTimeout::NeverSleep);
    Engine::Application::ResetSettings();
    Engine::Screen::ResetSettings();

    std::string stamp = GameUtility::GetTimeStamp();
    // Ten digits fit a present-day Unix time in seconds; milliseconds would need thirteen.
    EXPECT_EQ(stamp.size(), 10u);
    EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos);
}

TEST(GameUtility, FindChildRecursionSearchesChildrenDepthFirst) {
    Engine::Runtime::Get().Reset();
    auto* root = Engine::GameObject::Create("root");
    auto* first = Engine::GameObject::Create("first", root->transform());
    auto* second = Engine::GameObject::Create("second", root->transform());
    auto* deepInFirst = Engine::GameObject::Create("target", Engine::GameObject::Create("mid", first->transform())->transform());
    // This target is one level nearer the root than the other, so a search level by level would
    // return it. The test tells the two orders apart.
    Engine::GameObject::Create("target", second->transform());

    // No direct child is called "target": the grandchild under the first child wins.
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "target"), deepInFirst->transform());
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "second"), second->transform());
    // The starting object is not itself a candidate, only what lies below it.
    EXPECT_EQ(GameUtility::FindChildRecursion(root->transform(), "root"), nullptr);
    EXPECT_EQ(GameUtility::FindChildRecursion(nullptr, "x"), nullptr);
    Engine::Runtime::Get().Reset();
}

namespace {
// The test framework does not allow TEST and TEST_F under one suite name, so the pointer test
// needs a name of its own.
class GameUtilityPointer : public Tovela::Test::UiTest {};
}  // namespace

TEST_F(GameUtilityPointer, PointerOverUiFollowsTheFirstTouch) {
    Engine::Canvas* canvas = OverlayCanvas();
    // The touch at (150, 150) falls within this box, which covers 100 to 300 on both axes, and
    // well away from the other.
    Engine::GameObject* button = Box(canvas, "button", {100, 100, 200, 200})->gameObject();
    Engine::GameObject* other = Box(canvas, "other", {600, 600, 100, 100})->gameObject();
    EXPECT_FALSE(GameUtility::IsPointerOverSceneObject());
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(button));

    Touch(Engine::TouchPhase::Began, {150, 150});
    EXPECT_TRUE(GameUtility::IsPointerOverSceneObject());
    EXPECT_TRUE(GameUtility::GetPointerOverSceneObject(button));
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(other));
    // A null object is never under the pointer, even while a touch rests on some UI.
    EXPECT_FALSE(GameUtility::GetPointerOverSceneObject(nullptr));

    Touch(Engine::TouchPhase::Ended, {150, 150});
    EXPECT_FALSE(GameUtility::IsPointerOverSceneObject());

    // A touch is begun again first, so that the missing event system is the only reason left for
    // the answer to be false.
    Touch(Engine::TouchPhase::Began, {150, 150});
    Engine::Object::DestroyImmediate(events_->gameObject());
    EXPECT_FALSE(GameUtility::IsPointerOverSceneObject());  // no event system, no UI under anything
}
