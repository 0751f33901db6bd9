// File and path utilities for scripts: `Tovela.FileTool`, `Tovela.GameUtility`. A failed
// Result/Status of these helpers reaches the script as a Lua error carrying its text; list
// outputs come back as results instead of filled arguments.
#include "script/bindings/Bindings.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"
#include "platform/lua/LuaClass.h"
#include "util/DontDestroy.h"
#include "util/FileTool.h"
#include "util/GameUtility.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

using Collect = Status (*)(const std::string&, bool, std::vector<std::string>&);
// F is a template argument, so each collector gets its own plain function with no captured state,
// and the address of that function can be registered directly. This fits only helpers with exactly
// the Collect signature: folder, flag, then the list to fill.
template <Collect F>
std::vector<std::string> Collected(const std::string& folder, bool isFullName) {
    std::vector<std::string> list;
    // The list starts empty on each call, so nothing from an earlier call can mix into the result.
    Status s = F(folder, isFullName, list);
    // Throwing here drops whatever F had already put in the list, so a caller gets either the list
    // of a successful run or an error, not a partial result.
    if (!s) throw std::runtime_error(s.error());
    return list;
}

}  // namespace

// Builds two tables of static functions, one chained call per entry. A function whose C++
// signature suits a script is registered by address. A lambda or a cast stands in where it does
// not: default arguments are lost when a function's address is taken, an overloaded name has no
// single address, and a list argument has to become a return value. The last string of an entry
// names its parameters; the compiler does not compare it with the signature, so change both
// together.
void RegisterUtil() {
    // DontDestroy gets a type registry entry only; no script methods are attached to it in this
    // function.
    TypeRegistry::Register<DontDestroy>();
    // SaveFile is registered twice under one name. The two forms differ in argument count, three
    // strings against a path and a list of lines, so keep them distinguishable when changing
    // either.
    LuaClass<FileTool>("Tovela", "FileTool", "guarded file operations and the content build's helpers")
        .Static()
        .StaticMethod("DeleteAllFileByExtension",
                      [](const std::string& p, const std::string& ext, std::optional<std::string> exception) {
                          // The script may leave out the exception. The helper takes a plain
                          // string, so value_or supplies one when the optional is empty.
                          return FileTool::DeleteAllFileByExtension(p, ext, exception.value_or(""));
                      }, "path, extension, exception")
        .StaticMethod("CollectionFile",
                      [](const std::string& folder, const std::string& ext, std::optional<std::string> exception) {
                          // Collected cannot serve here: this helper takes an extension instead of
                          // the flag, and its list sits before the last argument. The lambda
                          // repeats the same steps by hand.
                          std::vector<std::string> list;
                          Status s = FileTool::CollectionFile(folder, ext, list, exception.value_or(""));
                          // This is the same rule as in Collected: a failed status must be turned
                          // into an exception here, because the return type has room only for the
                          // list and the failure would otherwise be lost.
                          if (!s) throw std::runtime_error(s.error());
                          return list;
                      }, "folderName, extension, exception")
        .StaticMethod("CollectionFolder", &Collected<&FileTool::CollectionFolder>, "folderName, isFullName")
        .StaticMethod("CollectionBuildLuadFolder", &Collected<&FileTool::CollectionBuildLuadFolder>, "folderName, isFullName")
        .StaticMethod("CollectionBuildSubLuadFolder", &Collected<&FileTool::CollectionBuildSubLuadFolder>,
                      "folderName, isFullName")
        .StaticMethod("GetFileMd5", &FileTool::GetFileMd5, "fileName")
        .StaticMethod("GetMD5Hash", [](const std::string& bytes) { return FileTool::GetMD5Hash(std::string_view(bytes)); },
                      "bytedata")
        .StaticMethod("GetFileSize", &FileTool::GetFileSize, "fileName")
        .StaticMethod("MakeSureFolderExists", &FileTool::MakeSureFolderExists, "folderPath")
        .StaticMethod("FileRead", &FileTool::FileRead, "path")
        .StaticMethod("CopyDirectory",
                      [](const std::string& src, const std::string& dst, std::optional<std::string> exception) {
                          // The wrapper makes the third argument optional, as in
                          // DeleteAllFileByExtension, and the helper's own result is returned
                          // unchanged.
                          return FileTool::CopyDirectory(src, dst, exception.value_or(""));
                      }, "srcdir, desdir, exception")
        .StaticMethod("CopyDirectoryAll", &FileTool::CopyDirectoryAll, "srcdir, desdir")
        .StaticMethod("CopyLua",
                      [](const std::string& src, const std::string& dst, std::optional<std::string> suffix,
                         std::optional<std::string> extension) {
                          // The two defaults apply independently. A call with only the two paths
                          // passes ".lua" and ".bytes"; a call that adds ".txt" as the suffix
                          // still passes ".bytes" as the extension.
                          return FileTool::CopyLua(src, dst, suffix.value_or(".lua"), extension.value_or(".bytes"));
                      }, "srcdir, desPath, suffix, extension")
        .StaticMethod("ClearFolder", &FileTool::ClearFolder, "path")
        // A Lua string is text and bytes alike, so the one (data, path, name) form is the byte
        // form: it writes the same bytes as the text form and also creates the folders.
        .StaticMethod("SaveFile",
                      [](const std::string& bytes, const std::string& path, const std::string& filePathName) {
                          // The span views the string's own buffer without a copy and takes its
                          // length from size(), so zero bytes inside the data are kept. It is
                          // valid only while the string lives, which covers this call. The span
                          // type also selects the byte overload of SaveFile.
                          return FileTool::SaveFile(
                              std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), path,
                              filePathName);
                      }, "bytes, path, filePathName")
        .StaticMethod("SaveFile", static_cast<Status (*)(const std::string&, const std::vector<std::string>&)>(&FileTool::SaveFile),
                      "path, allLine")
        .StaticMethod("ReadFile", &FileTool::ReadFile, "path")
        .StaticMethod("SaveFileTest",
                      [](const std::string& txt, const std::string& path, const std::string& name) {
                          // The string_view selects the text overload. It needs a script name of
                          // its own because its three string arguments look the same as those of
                          // the byte form registered as SaveFile.
                          return FileTool::SaveFile(std::string_view(txt), path, name);
                      }, "txt, path, fileName")
        .StaticMethod("GetFolderName", &FileTool::GetFolderName, "fullPath")
        .StaticMethod("CreateRelativePath", &FileTool::CreateRelativePath, "startFolder, fullPath")
        .StaticMethod("RenameFolder", &FileTool::RenameFolder, "oldFullPath, newFullPath")
        .StaticMethod("FileContentReplace",
                      [](const std::string& p, const std::string& a, const std::string& b) {
                          return FileTool::FileContentReplace(p, a, b);
                      }, "path, srcStr, desStr")
        .StaticMethod("CreatePath", &FileTool::CreatePath, "path, resPath");

    // GetSpecifyFilesInFolder has two forms under one name: path with a pattern, and path with a
    // list of extensions and a flag. The cast on the first is required, since the address of an
    // overloaded function is ambiguous without a target type. The cast on SafeWriteAllBytes
    // likewise picks the overload that takes a byte vector.
    LuaClass<GameUtility>("Tovela", "GameUtility", "platform, path and safe file helpers")
        .Static()
        .StaticMethod("FormatToEnginePath", &GameUtility::FormatToEnginePath, "path")
        .StaticMethod("FormatToSysFilePath", &GameUtility::FormatToSysFilePath, "path")
        .StaticMethod("GetPlatform", &GameUtility::GetPlatform)
        .StaticMethod("IsMobile", &GameUtility::IsMobile)
        .StaticMethod("GetInternet", &GameUtility::GetInternet)
        .StaticMethod("NeverSleep", &GameUtility::NeverSleep)
        .StaticMethod("GetTimeStamp", &GameUtility::GetTimeStamp)
        .StaticMethod("IsPointerOverSceneObject", &GameUtility::IsPointerOverSceneObject)
        .StaticMethod("GetPointerOverSceneObject", &GameUtility::GetPointerOverSceneObject, "pressObject")
        .StaticMethod("FindChildRecursion",
                      [](Transform* parent, const std::string& name) { return GameUtility::FindChildRecursion(parent, name); },
                      "parent, name")
        .StaticMethod("FullPathToAssetPath", &GameUtility::FullPathToAssetPath, "fullPath")
        .StaticMethod("GetFileExtension", &GameUtility::GetFileExtension, "path")
        .StaticMethod("GetSpecifyFilesInFolder",
                      static_cast<std::optional<std::vector<std::string>> (*)(const std::string&, const std::string&)>(
                          &GameUtility::GetSpecifyFilesInFolder),
                      "path, pattern")
        .StaticMethod("GetSpecifyFilesInFolder",
                      [](const std::string& path, std::optional<std::vector<std::string>> exts, bool exclude) {
                          // The extension list is handed on still optional, without value_or, so
                          // the helper can tell a list that was left out from an empty one.
                          return GameUtility::GetSpecifyFilesInFolder(path, exts, exclude);
                      }, "path, extensions, exclude")
        .StaticMethod("GetAllFilesInFolder", &GameUtility::GetAllFilesInFolder, "path")
        .StaticMethod("GetAllDirsInFolder", &GameUtility::GetAllDirsInFolder, "path")
        .StaticMethod("CheckFileAndCreateDirWhenNeeded", &GameUtility::CheckFileAndCreateDirWhenNeeded, "filePath")
        .StaticMethod("CheckDirAndCreateWhenNeeded", &GameUtility::CheckDirAndCreateWhenNeeded, "folderPath")
        .StaticMethod("SafeWriteAllBytes",
                      static_cast<bool (*)(const std::string&, const std::vector<uint8_t>&)>(&GameUtility::SafeWriteAllBytes),
                      "outFile, outBytes")
        .StaticMethod("SafeWriteAllLines", &GameUtility::SafeWriteAllLines, "outFile, outLines")
        .StaticMethod("SafeWriteAllText", [](const std::string& f, const std::string& t) { return GameUtility::SafeWriteAllText(f, t); },
                      "outFile, text")
        .StaticMethod("SafeReadAllBytes", &GameUtility::SafeReadAllBytes, "inFile")
        .StaticMethod("SafeReadAllLines", &GameUtility::SafeReadAllLines, "inFile")
        .StaticMethod("SafeReadAllText", &GameUtility::SafeReadAllText, "inFile")
        .StaticMethod("DeleteDirectory", &GameUtility::DeleteDirectory, "dirPath")
        .StaticMethod("SafeClearDir", &GameUtility::SafeClearDir, "folderPath")
        .StaticMethod("SafeDeleteDir", &GameUtility::SafeDeleteDir, "folderPath")
        .StaticMethod("SafeDeleteFile", &GameUtility::SafeDeleteFile, "filePath")
        .StaticMethod("SafeRenameFile", &GameUtility::SafeRenameFile, "sourceFileName, destFileName")
        .StaticMethod("SafeCopyFile", &GameUtility::SafeCopyFile, "fromFile, toFile");
}

}  // namespace Tovela::Bindings
