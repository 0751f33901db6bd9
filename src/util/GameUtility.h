// Guarded file access and small platform helpers for the scripts and the native code.
//
// The safe family (Safe*) never fails loudly: a fault is logged as one error line with the
// operation's own message and the cause, and the call answers false (writers and folder and
// file operations) or none (readers). Readers answer none for an empty path or a missing file
// without logging, so "is there a saved file" is one call. Writers create the file's folder and
// make a read-only file writable first ("attributes to normal").
//
// Not for content builds (FileTool) nor for crash-safe manifest writes (the launch layer writes
// through a temporary file and a rename).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {
class GameObject;
class Transform;
}

namespace Tovela {

class GameUtility {
public:
    static constexpr const char* AssetsFolderName = "Assets";

    static std::string FormatToEnginePath(std::string path);   // every "\\" becomes "/"
    static std::string FormatToSysFilePath(std::string path);  // every "/" becomes "\\"
    // "Android", "IOS", or "Windows" for every other platform.
    static std::string GetPlatform();
    static bool IsMobile();
    // 0 not reachable, 1 through a carrier data network, 2 through a local area network.
    static int GetInternet();
    static void NeverSleep();
    // Seconds since 1970-01-01 UTC, in decimal.
    static std::string GetTimeStamp();

    // Whether the first touch is over a UI element of the current event system. Without a
    // touch the mouse pointer is asked (an editor or desktop build), and without an event
    // system the answer is false.
    static bool IsPointerOverSceneObject();
    // When the pointer is over UI: casts a UI ray at the first touch's position ((0, 0) without
    // touches) and answers whether the first hit is `pressObject`.
    static bool GetPointerOverSceneObject(Engine::GameObject* pressObject);

    // Depth first over the children of `parent` (not `parent` itself): each child is tested
    // before its own children are searched.
    static Engine::Transform* FindChildRecursion(Engine::Transform* parent, std::string_view name);

    // The path with "/" separators and the application data folder replaced by "Assets"; none
    // for a path outside that folder.
    static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
    // The extension with its dot, in lower case; "" when the name has none.
    static std::string GetFileExtension(const std::string& path);

    // Files below `path` (all levels, sorted). With `exclude` false those whose lower-case
    // extension is in `extensions`; with `exclude` true those whose extension is not. None for
    // an empty path.
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
        const std::string& path, const std::optional<std::vector<std::string>>& extensions, bool exclude);
    // Files below `path` whose names match `pattern` ("*" and "?"; "*.*" matches every name).
    static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(const std::string& path,
                                                                          const std::string& pattern);
    static std::optional<std::vector<std::string>> GetAllFilesInFolder(const std::string& path);
    static std::optional<std::vector<std::string>> GetAllDirsInFolder(const std::string& path);

    static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
    static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);

    static bool SafeWriteAllBytes(const std::string& outFile, std::string_view outBytes);
    static bool SafeWriteAllBytes(const std::string& outFile, const std::vector<uint8_t>& outBytes);
    static bool SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines);
    static bool SafeWriteAllText(const std::string& outFile, std::string_view text);
    static std::optional<std::vector<uint8_t>> SafeReadAllBytes(const std::string& inFile);
    static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
    static std::optional<std::string> SafeReadAllText(const std::string& inFile);

    // Deletes every file (made writable first), every subfolder, then the folder; false when
    // something could not be deleted.
    static bool DeleteDirectory(const std::string& dirPath);
    static bool SafeClearDir(const std::string& folderPath);
    static bool SafeDeleteDir(const std::string& folderPath);
    static bool SafeDeleteFile(const std::string& filePath);
    static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
    static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);
};

}  // namespace Tovela
