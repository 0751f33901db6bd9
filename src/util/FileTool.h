// File helpers of the program and of the content build: MD5 of files and bytes, saving with
// folder creation, folder clearing and copying, relative paths, and the collectors that gather
// script folders and files for a build.
//
// Failures come back as a `Result` / `Status` whose text names the file; nothing throws. The
// content-build helpers (Collection*, Copy*, DeleteAllFileByExtension) serve `tovela-pack` on a
// desktop; the client never calls them at run time. Paths use "/" and are UTF-8.
//
// Not for the guarded, logging reads and writes of the scripts: those are GameUtility's safe
// family, which logs and answers false or none instead of reporting upwards.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace Tovela {

class FileTool {
public:
    // 32 lower-case hex digits; "" for a file that does not exist. A read failure is the error
    // "GetMD5HashFromFile() fail,error:" followed by its cause.
    static Result<std::string> GetFileMd5(const std::string& fileName);
    // A failure is the error "GetMD5Hash() fail,error:" followed by its cause.
    static Result<std::string> GetMD5Hash(std::span<const uint8_t> bytedata);
    static Result<std::string> GetMD5Hash(std::string_view bytedata);

    static Result<uint64_t> GetFileSize(const std::string& fileName);
    static Status MakeSureFolderExists(const std::string& folderPath);
    // The whole file as text (a UTF-8 byte-order mark is left out).
    static Result<std::string> FileRead(const std::string& path);

    // Creates `path` and, when `filePathName` holds "/", the folders up to its last "/"; then
    // writes the bytes to `path` + `filePathName` (plain concatenation: `path` ends with "/").
    static Status SaveFile(std::span<const uint8_t> bytes, const std::string& path, const std::string& filePathName);
    // Writes the text (UTF-8, no byte-order mark) to `path` + `fileName`.
    static Status SaveFile(std::string_view txt, const std::string& path, const std::string& fileName);
    // Every line followed by a line feed.
    static Status SaveFile(const std::string& path, const std::vector<std::string>& allLine);
    // The file's lines, as `SplitLines` cuts them.
    static Result<std::vector<std::string>> ReadFile(const std::string& path);
    // Lines split at "\r\n", "\n" or "\r"; a final line break gives no empty last line.
    static std::vector<std::string> SplitLines(std::string_view text);

    // Deletes everything inside the folder (read-only files too) and keeps the folder itself.
    // A folder that does not exist is left alone.
    static Status ClearFolder(const std::string& path);
    // "c" for "a/b/c" and "a/b/c/".
    static std::string GetFolderName(const std::string& fullPath);
    // `fullPath` relative to `startFolder`, with "/" and without a trailing "/"; "." for the
    // folder itself.
    static std::string CreateRelativePath(const std::string& startFolder, const std::string& fullPath);
    static Status RenameFolder(const std::string& oldFullPath, const std::string& newFullPath);
    // Replaces every occurrence of `srcStr` (not empty) in the text file and writes it back.
    static Status FileContentReplace(const std::string& path, std::string_view srcStr, std::string_view desStr);
    // Creates the "/"-separated chain `resPath` under `path`, one level at a time.
    static Status CreatePath(const std::string& path, const std::string& resPath);
    // The desktop engines' "attributes to normal": the owner may read and write the file (and
    // enter and change a folder), so that a read-only file can be replaced or deleted.
    static Status SetAttributesNormal(const std::string& path);

    // --- content build ---

    // Adds the subfolders (one level) named "Start" or "Lobby" or starting with "Game_": full
    // paths when `isFullName`, else names. Sorted by name, so builds do not depend on the order
    // the file system lists them in.
    static Status CollectionFolder(const std::string& folderName, bool isFullName, std::vector<std::string>& list);
    // The same, never a ".vscode" folder.
    static Status CollectionBuildLuadFolder(const std::string& folderName, bool isFullName,
                                            std::vector<std::string>& list);
    // Every subfolder except ".vscode".
    static Status CollectionBuildSubLuadFolder(const std::string& folderName, bool isFullName,
                                               std::vector<std::string>& list);
    // Adds, recursively and sorted, the "/"-separated paths of the files whose names end with
    // `extension`, except those ending with `exception` (an empty `exception` excepts nothing).
    static Status CollectionFile(const std::string& folderName, const std::string& extension,
                                 std::vector<std::string>& list, const std::string& exception = "");
    // Deletes what CollectionFile would collect.
    static Status DeleteAllFileByExtension(const std::string& path, const std::string& extension,
                                           const std::string& exception = "");
    // Copies a tree, skipping ".meta" and ".zip" files and names ending with `exception`.
    static Status CopyDirectory(const std::string& srcdir, const std::string& desdir, const std::string& exception = "");
    // Copies a tree, skipping ".meta" files only.
    static Status CopyDirectoryAll(const std::string& srcdir, const std::string& desdir);
    // Copies every file of the tree whose name ends with `suffix` (".lua" when empty; never a
    // ".meta" file) to the same relative folder under `desPath`, with `extension` appended to
    // its name: "Start/Lua/GameMain.lua" becomes "Start/Lua/GameMain.lua.bytes".
    static Status CopyLua(const std::string& srcdir, const std::string& desPath, const std::string& suffix = ".lua",
                          const std::string& extension = ".bytes");
};

}  // namespace Tovela
