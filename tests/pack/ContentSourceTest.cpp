/*
 * Changes a small valid content tree in one way per case and checks the line that the scan or the
 * build reports for it. The tables hold the change as a function and the expected text as a
 * fragment; a loop writes the sample tree afresh, applies the change, scans, and searches the
 * collected diagnostics. The first table runs on into the build when the scan lets a fault pass,
 * and also checks that no output appears. The last one covers both errors, which leave no plan,
 * and warnings, which still give one. The order in each round matters: wipe, write the sample,
 * then change it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ContentSource.h"
#include "PackageBuilder.h"
#include "pack/PackFixture.h"

using namespace Tovela::Pack;
namespace fs = std::filesystem;

namespace {

// Gives the suite its name. The functions in the tables receive it by reference and use its public
// Write and Src to change the tree.
class ContentSourceTest : public Tovela::Test::PackTest {};

// Ends each message with a line break, so a fragment without one cannot match across two messages.
std::string Joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

}  // namespace

// Each case spoils the sample tree in one way; the build must stop with a line that names the
// file at fault and write nothing.
TEST_F(ContentSourceTest, BadInputStopsTheBuildWithTheFileNamed) {
    // The functions are generic lambdas; storing them in std::function fixes their parameter to
    // ContentSourceTest. A fragment may be just part of a message, as long as it identifies the
    // fault.
    struct Case {
        const char* what;
        std::function<void(ContentSourceTest&)> spoil;
        const char* fragment;
    } cases[] = {
        {"config type", [](auto& t) { t.Write("config.json", R"({"version": "1.0.0", "openLog": "yes"})"); },
         "config.json: "},
        {"config missing", [](auto& t) { fs::remove(t.Src() / "config.json"); }, "config.json: is missing"},
        {"version", [](auto& t) { t.Write("config.json", R"({"version": "beta"})"); }, "config.json: content version \"beta\""},
        {"settings json", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", "{"); },
         "bundles/game_keno/ui/bundle.json: is not JSON"},
        {"settings key", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"dependancies": []})"); },
         "bundles/game_keno/ui/bundle.json: \"dependancies\" is not a bundle setting"},
        {"dependency", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"dependencies": ["lobby/comon"]})"); },
         "bundles/game_keno/ui/bundle.json: depends on \"lobby/comon\", which is not built"},
        {"template bundle",
         [](auto& t) {
             // Adds a template beside the valid Ball, so the fault is confined to a file that the
             // sample tree does not have.
             t.Write("bundles/game_keno/ui/Chip.prefab.json",
                     R"({"format":1,"root":{"components":[{"type":"Spinner","fields":{"icon":{"asset":"x","bundle":"nowhere"}}}]}})");
         },
         "bundles/game_keno/ui/Chip.prefab.json: refers to bundle \"nowhere\""},
        {"template asset",
         [](auto& t) {
             // This time the bundle exists but holds the sprites "coin" and "gem" and no "ruby",
             // so the check has to go past the bundle's name to its assets, and the message gives
             // the kind as well.
             t.Write("bundles/game_keno/ui/Chip.prefab.json",
                     R"({"format":1,"root":{"components":[{"type":"Spinner","fields":{"icon":{"asset":"ruby","kind":"sprite","bundle":"lobby/common"}}}]}})");
         },
         "bundles/game_keno/ui/Chip.prefab.json: refers to asset \"ruby\" (sprite), which bundle \"lobby/common\" does not hold"},
        {"template json", [](auto& t) { t.Write("bundles/game_keno/ui/Chip.prefab.json", "[1,2"); },
         "bundles/game_keno/ui/Chip.prefab.json: is not JSON"},
        {"escaping link", [](auto& t) { fs::create_symlink("/etc/hostname", t.Src() / "files/hostname"); },
         "files/hostname: is a link that leads outside the source tree"},
        {"line break", [](auto& t) { t.Write("files/two\nlines.txt", "x"); }, "holds a control character"},
        {"case clash", [](auto& t) { t.Write("files/Data/Table.json", "{}"); },
         "files/data/table.json: would be written to \"data/table.json\", where files/Data/Table.json goes"},
        {"no bundle", [](auto& t) { t.Write("bundles/loose/file.txt", "x"); },
         "bundles/loose/file.txt: belongs to no bundle"},
        {"reserved name", [](auto& t) { t.Write("files/manifest", "x"); }, "files/manifest: would be written to \"manifest\""},
        {"file over folder", [](auto& t) { t.Write("files/lobby", "x"); }, "needs \"lobby\" as a folder"},
        {"lua dot", [](auto& t) { t.Write("lua/Start/my.util.lua", "return 1"); },
         "lua/Start/my.util.lua: cannot be required"},
        {"sheet name", [](auto& t) { t.Write("bundles/lobby/common/bundle.json", R"({"sprites": {"atlas2.png": {"a": [0,0,1,1]}}})"); },
         "\"sprites\" names \"atlas2.png\", which is no picture of the bundle"},
        // Found while building rather than while scanning:
        {"lua syntax", [](auto& t) { t.Write("lua/Start/Lua/Broken.lua", "function ("); },
         "lua/Start/Lua/Broken.lua:1:"},
        {"picture", [](auto& t) { t.Write("bundles/game_keno/ui/bg.png", "not a picture"); },
         "bundles/game_keno/ui/bg.png: is not a PNG or JPEG picture"},
        {"sound", [](auto& t) { t.Write("bundles/game_keno/ui/win.mp3", "ID3\x04 not a sound the client plays"); },
         "bundles/game_keno/ui/win.mp3: is not a WAV, Ogg Vorbis or FLAC sound"},
        {"streaming picture", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"streaming": ["bg.png"]})"); },
         "bundles/game_keno/ui/bundle.json: \"streaming\" names \"bg.png\", which is not a sound"},
        {"streaming missing", [](auto& t) { t.Write("bundles/game_keno/ui/bundle.json", R"({"streaming": ["theme.ogg"]})"); },
         "\"streaming\" names \"theme.ogg\", which the bundle does not hold"},
        {"sprite outside",
         [](auto& t) { t.Write("bundles/lobby/common/bundle.json", R"({"sprites": {"atlas.png": {"coin": [6, 0, 4, 4]}}})"); },
         "sprite \"coin\" reaches outside the 8x4 picture"},
    };
    for (auto& c : cases) {
        // Cases add files as well as replace them, such as files/manifest or the link, so the
        // whole tree goes, not just the files the sample writes again. The output goes too, so
        // that the checks at the end speak of this case alone.
        fs::remove_all(Src());
        fs::remove_all(Out());
        WriteSampleTree();
        c.spoil(*this);
        Diagnostics d;
        auto plan = ContentSource::Scan(Src().string(), {}, d);
        // A plan means that the scan found nothing, as for broken Lua or a picture that does not
        // decode; then the build has to refuse. Without a plan the errors are already in d. Both
        // steps write to the same list, so the checks below need not know which one failed.
        if (plan) {
            EXPECT_FALSE(PackageBuilder::Build(*plan, Out().string(), {}, d)) << c.what;
        }
        EXPECT_NE(Joined(d.errors).find(c.fragment), std::string::npos) << c.what << " gave:\n" << Joined(d.errors);
        // Every line names its file from the top of the tree, whichever step found the fault.
        EXPECT_EQ(Joined(d.errors).find(Src().string()), std::string::npos) << c.what << " gave:\n" << Joined(d.errors);
        // A refused build must not leave even an empty folder behind.
        EXPECT_FALSE(fs::exists(Out())) << c.what;
        // The folder beside the output must be gone as well, so that a failed build leaves no
        // half-made package.
        EXPECT_FALSE(fs::exists(dir_.path() / "out.partial")) << c.what;
    }
}

// The version can come from the scan options instead of the configuration, and it has to reach
// both the plan and the configuration text that is shipped.
TEST_F(ContentSourceTest, ConfigurationGetsTheBuildVersionAndWarnsOfUnreadKeys) {
    WriteSampleTree();
    // Has no "version", so the one in the result can only be the option's. "openlog" differs from
    // the "openLog" of the sample tree in case alone, which is enough to make it an unread key.
    Write("config.json", R"({"channel": 7, "openlog": true, "gameParam": "all"})");
    Diagnostics d;
    auto plan = ContentSource::Scan(Src().string(), {"2.3.4", "", {}}, d);
    ASSERT_TRUE(plan) << Joined(d.errors);
    EXPECT_EQ(plan->version, "2.3.4");
    // The configuration text is the one to be packed, so the added version must appear there as a
    // normal key.
    EXPECT_NE(plan->configText.find("\"version\": \"2.3.4\""), std::string::npos) << plan->configText;
    EXPECT_NE(Joined(d.warnings).find("config.json: key \"openlog\" is not read by the client"), std::string::npos);
    EXPECT_EQ(Joined(d.warnings).find(".vscode"), std::string::npos);  // hidden folders are not content
}

// What the boot needs and what a newcomer gets wrong first: each case changes the sample tree
// one way and expects one line, an error (the build stops) or a warning (it goes on).
TEST_F(ContentSourceTest, BootMistakesAreNamedWithWhereToLook) {
    // The flag says which list must hold the line: true means an error and no plan, false means a
    // warning and a usable plan.
    struct Case {
        const char* what;
        std::function<void(ContentSourceTest&)> change;
        bool error;
        const char* line;
    } cases[] = {
        {"no loading screen", [](auto& t) { fs::remove_all(t.Src() / "bundles/uiinit"); }, true,
         "bundles/uiinit: is missing: every package needs the bundle \"uiinit\""},
        {"loading screen bundle without its template",
         [](auto& t) {
             // Another template takes the place of the removed one, so the bundle still exists
             // with content. That separates this message from the one for a missing bundle in the
             // case before.
             fs::remove(t.Src() / "bundles/uiinit/uiinit.prefab.json");
             t.Write("bundles/uiinit/loading.prefab.json", R"({"format": 1, "root": {"name": "x"}})");
         },
         true, "bundles/uiinit: holds no template \"uiinit\""},
        {"template without its component",
         [](auto& t) { t.Write("bundles/uiinit/uiinit.prefab.json", R"({"format": 1, "root": {"name": "uiinit"}})"); },
         true, "bundles/uiinit/uiinit.prefab.json: its root object has no \"UIInitLoading\" component"},
        {"logo that ships nowhere",
         [](auto& t) {
             // The background names a file that the sample tree really has under files/, so it
             // gives no warning. The logo sets no logoName, and the message shows that "logo.png"
             // is then the name looked for.
             t.Write("bundles/uiinit/uiinit.prefab.json", R"({"format": 1, "root": {"name": "uiinit", "components": [
                 {"type": "UIInitLoading", "fields": {"logo": {"ref": "logo"}, "bg": {"ref": "bg"}, "bgName": "odd, \"name\" 文件.txt"}},
                 {"type": "RawImage", "id": "logo"}, {"type": "RawImage", "id": "bg"}]}})");
         },
         false, "the loading screen's \"logo\" shows the picture \"logo.png\" (logoName), which is neither files/logo.png nor package/logo.png"},
        {"no entry module", [](auto& t) { fs::remove(t.Src() / "lua/Start/Lua/GameMain.lua"); }, false,
         "lua/Start/Lua/GameMain.lua: is missing: the client always starts the module \"Start.Lua.GameMain\""},
        {"one server named the wrong way",
         [](auto& t) { t.Write("config.json", R"({"version": "1.0.0", "updateUrl": "http://127.0.0.1:8000"})"); }, false,
         "config.json: \"updateUrl\" is set but \"updateUrls\" is absent, so the client ignores \"http://127.0.0.1:8000\""},
        {"require of a module nobody packs",
         [](auto& t) {
             t.Write("lua/Start/Lua/GameMain.lua", "GameMain = {}\nlocal json = require('rapidjson')\n"
                                                   "local rules = require(\"Game_Keno.Rules\")\nlocal x = require \"Start.Lua.Lobbby\"\n");
         },
         false, "lua/Start/Lua/GameMain.lua:4: requires \"Start.Lua.Lobbby\", which no script of this package provides"},
        {"bundle settings that do not parse",
         [](auto& t) { t.Write("bundles/lobby/common/bundle.json", "{\n  \"pictures\": \"sprite\",,\n}"); }, true,
         "bundles/lobby/common/bundle.json: is not JSON: Missing a name for object member. at line 2, column 24"},
        {"configuration that does not parse",
         [](auto& t) { t.Write("config.json", "{\"version\": \"1.0.0\",\n \"openLog\": tru}"); }, true,
         "config.json: not JSON: Invalid value. at line 2, column 16"},
        // Columns count characters, as an editor shows them, not bytes.
        {"column after wide characters", [](auto& t) { t.Write("config.json", "{\"connectServer\": \"服务\", oops}"); },
         true, "config.json: not JSON: Missing a name for object member. at line 1, column 25"},
    };
    for (auto& c : cases) {
        // The scan is the last step here, so there is no output folder to clear.
        fs::remove_all(Src());
        WriteSampleTree();
        c.change(*this);
        Diagnostics d;
        auto plan = ContentSource::Scan(Src().string(), {}, d);
        // Warnings must not cost the plan, and an error must.
        EXPECT_EQ(plan.has_value(), !c.error) << c.what << ":\n" << Joined(d.errors);
        const auto& lines = c.error ? d.errors : d.warnings;
        EXPECT_NE(Joined(lines).find(c.line), std::string::npos) << c.what << " gave:\n" << Joined(d.errors) << Joined(d.warnings);
        if (!c.error) {
            // The untouched sample tree gives no warnings, so one mistake must give exactly one; a
            // second would be noise for the reader.
            EXPECT_EQ(d.warnings.size(), 1u) << c.what << ":\n" << Joined(d.warnings);
        }
    }
}
