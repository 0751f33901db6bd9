/*
 * Exercises file and folder helpers on real files in a scratch folder made anew for each test that
 * touches the disk. Results come back as values that convert to false on failure, so calls that
 * later steps rely on are asserted and refusals are merely expected. The last test runs the
 * collectors, copiers and deletion over one source tree, and its later steps work on the copies
 * made by earlier ones.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "util/FileTool.h"
#include "util/UtilFixtures.h"

using Tovela::FileTool;
using Tovela::Test::Get;
using Tovela::Test::Put;
using Tovela::Test::UtilDir;
namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

TEST(FileTool, SavesReadsAndEditsFiles) {
    UtilDir dir;
    std::string root = dir.path() + "/";
    std::vector<uint8_t> bytes{'h', 'i'};
    ASSERT_TRUE(FileTool::SaveFile(std::span<const uint8_t>(bytes), root + "out/", "a/b/c.bin"));
    EXPECT_EQ(Get(dir / "out/a/b/c.bin"), "hi");
    ASSERT_TRUE(FileTool::SaveFile(std::string_view("text"), root, "t.txt"));
    EXPECT_EQ(FileTool::FileRead(dir / "t.txt").value(), "text");
    EXPECT_EQ(FileTool::GetFileSize(dir / "t.txt").value(), 4u);
    EXPECT_FALSE(FileTool::GetFileSize(dir / "missing"));
    EXPECT_FALSE(FileTool::FileRead(dir / "missing"));

    // The blank middle entry must survive the round trip as a line of its own.
    ASSERT_TRUE(FileTool::SaveFile(dir / "lines.txt", Lines{"a", "", "c"}));
    EXPECT_EQ(FileTool::ReadFile(dir / "lines.txt").value(), (Lines{"a", "", "c"}));

    Put(dir / "r.txt", "aXbXXc");
    ASSERT_TRUE(FileTool::FileContentReplace(dir / "r.txt", "X", "--"));
    EXPECT_EQ(Get(dir / "r.txt"), "a--b----c");
    // An empty search text is refused, as it would match everywhere.
    EXPECT_FALSE(FileTool::FileContentReplace(dir / "r.txt", "", "y"));

    ASSERT_TRUE(FileTool::CreatePath(dir.path(), "x/y/z"));
    EXPECT_TRUE(fs::is_directory(dir / "x/y/z"));
    ASSERT_TRUE(FileTool::RenameFolder(dir / "x", dir / "w"));
    EXPECT_TRUE(fs::is_directory(dir / "w/y/z"));
    // The folder was renamed away just above, so the source no longer exists.
    EXPECT_FALSE(FileTool::RenameFolder(dir / "x", dir / "v"));
}

TEST(FileTool, ClearFolderEmptiesButKeepsTheFolder) {
    UtilDir dir;
    Put(dir / "c/a.txt", "a");
    Put(dir / "c/sub/ro.txt", "r");
    // A read-only file in a subfolder must not stop the clearing.
    fs::permissions(dir / "c/sub/ro.txt", fs::perms::owner_read);
    ASSERT_TRUE(FileTool::ClearFolder(dir / "c"));
    EXPECT_TRUE(fs::is_directory(dir / "c"));
    EXPECT_TRUE(fs::is_empty(dir / "c"));
    // A folder that is not there counts as already cleared.
    EXPECT_TRUE(FileTool::ClearFolder(dir / "missing"));
}

TEST(FileTool, PathTexts) {
    EXPECT_EQ(FileTool::GetFolderName("a/b/c"), "c");
    EXPECT_EQ(FileTool::GetFolderName("a/b/c/"), "c");
    // A trailing slash on either argument leaves no trace in the result.
    EXPECT_EQ(FileTool::CreateRelativePath("/p/content", "/p/content/lua/Start/"), "lua/Start");
    EXPECT_EQ(FileTool::CreateRelativePath("/p/content/", "/p/content/a.txt"), "a.txt");
    EXPECT_EQ(FileTool::CreateRelativePath("/p/content", "/p/other/a.txt"), "../other/a.txt");
    EXPECT_EQ(FileTool::CreateRelativePath("/p/content", "/p/content"), ".");
}

TEST(FileTool, ContentBuildCollectorsAndCopiers) {
    UtilDir dir;
    std::string lua = dir / "lua";
    // Each file holds its own relative path, so a copy's content tells which source it came from.
    for (const char* f : {"Start/Lua/GameMain.lua", "Start/Lua/GameMain.lua.meta", "Lobby/Hall.lua",
                          "Game_Keno/Rules.lua", "Game_Keno/old.zip", "Game_Keno/Rules_test.lua", "Tools/t.lua",
                          ".vscode/settings.lua", "config.lua"})
        Put(lua + "/" + f, f);

    Lines names;
    // Tools and .vscode are left out and loose files are ignored; the flag chooses between bare
    // names and full paths.
    ASSERT_TRUE(FileTool::CollectionFolder(lua, false, names));
    EXPECT_EQ(names, (Lines{"Game_Keno", "Lobby", "Start"}));
    Lines full;
    ASSERT_TRUE(FileTool::CollectionBuildLuadFolder(lua, true, full));
    EXPECT_EQ(full, (Lines{lua + "/Game_Keno", lua + "/Lobby", lua + "/Start"}));
    Lines sub;
    // This collector differs in keeping Tools, while .vscode is still skipped.
    ASSERT_TRUE(FileTool::CollectionBuildSubLuadFolder(lua, false, sub));
    EXPECT_EQ(sub, (Lines{"Game_Keno", "Lobby", "Start", "Tools"}));

    Lines files;
    // The ending filter drops old.zip and the exception drops Rules_test.lua, leaving one file of
    // three.
    ASSERT_TRUE(FileTool::CollectionFile(lua + "/Game_Keno", ".lua", files, "_test.lua"));
    EXPECT_EQ(files, Lines{lua + "/Game_Keno/Rules.lua"});
    files.clear();
    ASSERT_TRUE(FileTool::CollectionFile(lua + "/Game_Keno", ".lua", files));
    EXPECT_EQ(files.size(), 2u);  // an empty exception excepts nothing

    // Each Lua file gains .bytes after its full name, including one directly in the source folder;
    // the .meta and .zip files are not taken.
    ASSERT_TRUE(FileTool::CopyLua(lua, dir / "out"));
    EXPECT_EQ(Get(dir / "out/Start/Lua/GameMain.lua.bytes"), "Start/Lua/GameMain.lua");
    EXPECT_TRUE(fs::exists(dir / "out/config.lua.bytes"));
    EXPECT_FALSE(fs::exists(dir / "out/Start/Lua/GameMain.lua.meta.bytes"));
    EXPECT_FALSE(fs::exists(dir / "out/Game_Keno/old.zip.bytes"));

    ASSERT_TRUE(FileTool::CopyDirectory(lua, dir / "copy", "_test.lua"));
    EXPECT_TRUE(fs::exists(dir / "copy/Game_Keno/Rules.lua"));
    EXPECT_FALSE(fs::exists(dir / "copy/Game_Keno/Rules_test.lua"));
    EXPECT_FALSE(fs::exists(dir / "copy/Game_Keno/old.zip"));
    EXPECT_FALSE(fs::exists(dir / "copy/Start/Lua/GameMain.lua.meta"));
    // Archives are copied here, unlike above, but .meta files are still left behind.
    ASSERT_TRUE(FileTool::CopyDirectoryAll(lua, dir / "all"));
    EXPECT_TRUE(fs::exists(dir / "all/Game_Keno/old.zip"));
    EXPECT_FALSE(fs::exists(dir / "all/Start/Lua/GameMain.lua.meta"));

    // The exception spares Hall.lua while the other Lua files go.
    ASSERT_TRUE(FileTool::DeleteAllFileByExtension(dir / "copy", ".lua", "Hall.lua"));
    EXPECT_TRUE(fs::exists(dir / "copy/Lobby/Hall.lua"));
    EXPECT_FALSE(fs::exists(dir / "copy/Game_Keno/Rules.lua"));
    // Unlike clearing, collecting from a missing folder is a failure.
    EXPECT_FALSE(FileTool::CollectionFile(dir / "missing", ".lua", files));
}
