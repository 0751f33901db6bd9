/*
 * Answers file, platform, touch and scene tree questions with plain values: a bool, an optional or
 * a string. The safe readers and writers share two local helpers, ReadFile and WriteFile, which do
 * the disk work and hand the cause of a fault back as text; the public method then puts its own
 * name and the path in front and logs one line through Report. Folder listings come from Walk and
 * recursive deletion from RemoveTree. No state is kept between calls, and file system faults
 * arrive in an error_code instead of as exceptions.
 */
#include "util/GameUtility.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "util/FileTool.h"

namespace Tovela {

namespace fs = std::filesystem;

namespace {

// Changes ASCII letters alone and ignores the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The messages are the scripts' contract and are written out whole at each call site.
void Report(const std::string& message) { Engine::Log::Error(message); }

std::string Cause(const std::error_code& ec) { return ec.message(); }

// Writes through the steps of the safe writers; the cause of a failure goes to `why`.
bool WriteFile(const std::string& path, std::string_view bytes, std::string* why) {
    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !fs::is_directory(parent, ec)) {
        fs::create_directories(parent, ec);
        // The comma expression stores the cause first and then yields false as the return value;
        // the other early returns with `why` work the same way.
        if (ec) return *why = Cause(ec), false;
    }
    // An existing read-only file would refuse the open below, so its attributes are changed first.
    // A new file has none to change.
    if (fs::exists(path, ec)) {
        Status s = FileTool::SetAttributesNormal(path);
        if (!s) return *why = s.error(), false;
    }
    // Binary mode keeps each "\n" as one byte on every platform. The old content is gone as soon
    // as this open succeeds.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return *why = std::strerror(errno), false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, and a full disk may show up only then, so the stream is tested
    // once more after it.
    out.close();
    if (!out) return *why = std::strerror(errno), false;
    return true;
}

// None (and no log line) for an empty path or a missing file; `failed` tells a fault apart.
std::optional<std::string> ReadFile(const std::string& path, std::string* why, bool* failed) {
    *failed = false;
    std::error_code ec;
    // Leaves with `failed` still false, which is how the callers know to answer none without a log
    // line.
    if (path.empty() || !fs::exists(path, ec)) return std::nullopt;
    // Something exists here but is no regular file, a folder for example; this counts as a fault
    // and gets logged.
    if (!fs::is_regular_file(path, ec)) {
        *failed = true;
        *why = "not a file";
        return std::nullopt;
    }
    Status s = FileTool::SetAttributesNormal(path);
    std::ifstream in(path, std::ios::binary);
    if (!s || !in) {
        *failed = true;
        *why = !s ? s.error() : std::strerror(errno);
        return std::nullopt;
    }
    // Stream buffer iterators copy raw bytes, white space and zero bytes included. The extra
    // parentheses around the first argument keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        *failed = true;
        *why = std::strerror(errno);
        return std::nullopt;
    }
    return bytes;
}

// Drops the three mark bytes at the very start only. The text and line readers use it, while
// SafeReadAllBytes returns the file's bytes unchanged.
std::string WithoutBom(std::string text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

// "*" any run, "?" one character; the engines' "*.*" means every name.
bool Matches(std::string_view name, std::string_view pattern) {
    // Without this case "*.*" would demand a dot, and a name such as "README" would not match.
    if (pattern == "*.*") return true;
    // `star` is the place of the latest "*" in the pattern and `mark` the place in the name where
    // its run currently ends. For the name "aab" and the pattern "*ab", the star first takes
    // nothing, "a" matches, then "a" against "b" fails; the star takes one character, matching
    // resumes at index 1, and "ab" fits.
    size_t n = 0, p = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the latest star swallows one more character and the rest of the
            // pattern is tried again. `mark` grows each time, so the loop ends.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Trailing stars may stand for nothing; anything else left in the pattern means the name was
    // too short.
    return p == pattern.size();
}

// Lists one kind of entry, folders or regular files, from all levels. A folder that cannot be
// opened gives an empty list rather than an error. Sorting makes the result independent of the
// order in which the file system lists entries, and linked folders are listed but not entered.
std::vector<std::string> Walk(const std::string& path, bool directories) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        bool isDir = it->is_directory(ec);
        if (directories ? isDir : it->is_regular_file(ec)) out.push_back(it->path().generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Works from the leaves upwards and stops at the first entry that cannot be deleted, with its path
// in `why`. What was deleted before that stays deleted.
bool RemoveTree(const fs::path& dir, std::string* why) {
    std::error_code ec;
    std::vector<fs::path> entries;
    // The entries are gathered before any is deleted, because it is unspecified whether an open
    // directory iterator notices removals.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) return *why = Cause(ec), false;
    for (const auto& e : entries) {
        // symlink_status looks at the link itself, so a link to a folder is removed as a link and
        // the contents of its target are left alone.
        if (fs::is_directory(fs::symlink_status(e, ec))) {
            (void)FileTool::SetAttributesNormal(e.string());
            if (!RemoveTree(e, why)) return false;
        } else {
            (void)FileTool::SetAttributesNormal(e.string());
            fs::remove(e, ec);
            if (ec) return *why = Cause(ec) + " (" + e.string() + ")", false;
        }
    }
    // This remove takes a folder only when it is empty, so it has to come after the loop.
    fs::remove(dir, ec);
    if (ec) return *why = Cause(ec) + " (" + dir.string() + ")", false;
    return true;
}

}  // namespace

std::string GameUtility::FormatToEnginePath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

std::string GameUtility::FormatToSysFilePath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string GameUtility::GetPlatform() {
    switch (Engine::Application::platform()) {
        case Engine::RuntimePlatform::Android:
            return "Android";
        case Engine::RuntimePlatform::IPhonePlayer:
            return "IOS";
        default:
            return "Windows";
    }
}

bool GameUtility::IsMobile() { return Engine::Application::isMobilePlatform(); }

int GameUtility::GetInternet() { return static_cast<int>(Engine::Application::internetReachability()); }

void GameUtility::NeverSleep() { Engine::Screen::SetSleepTimeout(Engine::SleepTimeout::NeverSleep); }

std::string GameUtility::GetTimeStamp() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

bool GameUtility::IsPointerOverSceneObject() {
    Engine::EventSystem* system = Engine::EventSystem::current();
    if (!system) return false;
    // A touch wins over the mouse; the id -1 stands for the mouse pointer.
    int pointer = Engine::Input::touchCount() > 0 ? Engine::Input::GetTouch(0).fingerId : -1;
    return system->IsPointerOverGameObject(pointer);
}

bool GameUtility::GetPointerOverSceneObject(Engine::GameObject* pressObject) {
    // Besides saving the ray cast, this guarantees a current event system for the lines below,
    // since the check answers false without one.
    if (!IsPointerOverSceneObject()) return false;
    Engine::EventSystem* system = Engine::EventSystem::current();
    Engine::PointerEventData data(system);
    data.position = Engine::Input::touchCount() > 0 ? Engine::Input::GetTouch(0).position : Engine::Vector2();
    std::vector<Engine::RaycastResult> hits;
    system->RaycastAll(data, hits);
    // The empty test must come before front(). A null `pressObject` answers false whatever was
    // hit.
    return !hits.empty() && pressObject && hits.front().gameObject.Get() == pressObject;
}

Engine::Transform* GameUtility::FindChildRecursion(Engine::Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        Engine::Transform* child = parent->GetChild(i);
        // The name must match exactly. As each child's subtree is searched before the next
        // sibling, a deep match under the first child wins over a direct second child of the same
        // name.
        if (child->name() == name) return child;
        if (Engine::Transform* found = FindChildRecursion(child, name)) return found;
    }
    return nullptr;
}

std::optional<std::string> GameUtility::FullPathToAssetPath(const std::string& full_path) {
    std::string path = FormatToEnginePath(full_path);
    std::string data = FormatToEnginePath(Engine::Application::dataPath());
    // An empty data folder would count as a prefix of every path, so it is refused. The comparison
    // is case-sensitive.
    if (data.empty() || path.compare(0, data.size(), data) != 0) return std::nullopt;
    return AssetsFolderName + path.substr(data.size());
}

std::string GameUtility::GetFileExtension(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t sep = path.find_last_of("/\\");
    // A dot before the last separator belongs to a folder, so "a.b/c" has no extension, and
    // neither has "x." with nothing after its dot. "A.TAR.GZ" gives ".gz", and ".vscode" counts as
    // an extension in full.
    if (dot == std::string::npos || (sep != std::string::npos && dot < sep) || dot + 1 == path.size()) return "";
    return Lower(path.substr(dot));
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(
    const std::string& path, const std::optional<std::vector<std::string>>& extensions, bool exclude) {
    if (path.empty()) return std::nullopt;
    std::vector<std::string> out;
    for (auto& file : Walk(path, false)) {
        std::string ext = GetFileExtension(file);
        // Entries of `extensions` need the dot and lower case, as GetFileExtension returns them;
        // ".PNG" or "png" would match nothing.
        bool listed = extensions && std::find(extensions->begin(), extensions->end(), ext) != extensions->end();
        // Keeps listed files when `exclude` is false and unlisted ones when it is true.
        if (listed != exclude) out.push_back(std::move(file));
    }
    return out;
}

std::optional<std::vector<std::string>> GameUtility::GetSpecifyFilesInFolder(const std::string& path,
                                                                             const std::string& pattern) {
    if (path.empty()) return std::nullopt;
    std::vector<std::string> out;
    // The pattern sees the bare file name without its folders, and case matters.
    for (auto& file : Walk(path, false))
        if (Matches(fs::path(file).filename().string(), pattern)) out.push_back(std::move(file));
    return out;
}

std::optional<std::vector<std::string>> GameUtility::GetAllFilesInFolder(const std::string& path) {
    // Without a list no file counts as listed, so excluding the listed ones keeps every file.
    return GetSpecifyFilesInFolder(path, std::nullopt, true);
}

std::optional<std::vector<std::string>> GameUtility::GetAllDirsInFolder(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return Walk(path, true);
}

void GameUtility::CheckFileAndCreateDirWhenNeeded(const std::string& filePath) {
    if (filePath.empty()) return;
    fs::path parent = fs::path(filePath).parent_path();
    std::error_code ec;
    // A failure stays in the local `ec`, so the caller is not told whether the folder now exists.
    if (!parent.empty() && !fs::exists(parent, ec)) fs::create_directories(parent, ec);
}

void GameUtility::CheckDirAndCreateWhenNeeded(const std::string& folderPath) {
    if (folderPath.empty()) return;
    std::error_code ec;
    if (!fs::exists(folderPath, ec)) fs::create_directories(folderPath, ec);
}

bool GameUtility::SafeWriteAllBytes(const std::string& outFile, std::string_view outBytes) {
    if (outFile.empty()) return false;
    std::string why;
    if (WriteFile(outFile, outBytes, &why)) return true;
    Report("SafeWriteAllBytes failed! path = " + outFile + " with err = " + why);
    return false;
}

bool GameUtility::SafeWriteAllBytes(const std::string& outFile, const std::vector<uint8_t>& outBytes) {
    // The view borrows the vector's bytes for the length of this call; no copy is made.
    return SafeWriteAllBytes(outFile, std::string_view(reinterpret_cast<const char*>(outBytes.data()), outBytes.size()));
}

bool GameUtility::SafeWriteAllLines(const std::string& outFile, const std::vector<std::string>& outLines) {
    if (outFile.empty()) return false;
    std::string text;
    // The last line gets its line feed too: "a" and "b" become "a\nb\n", and an empty list writes
    // an empty file.
    for (const auto& line : outLines) {
        text += line;
        text += '\n';
    }
    std::string why;
    if (WriteFile(outFile, text, &why)) return true;
    Report("SafeWriteAllLines failed! path = " + outFile + " with err = " + why);
    return false;
}

bool GameUtility::SafeWriteAllText(const std::string& outFile, std::string_view text) {
    if (outFile.empty()) return false;
    std::string why;
    if (WriteFile(outFile, text, &why)) return true;
    Report("SafeWriteAllText failed! path = " + outFile + " with err = " + why);
    return false;
}

std::optional<std::vector<uint8_t>> GameUtility::SafeReadAllBytes(const std::string& inFile) {
    std::string why;
    bool failed = false;
    auto bytes = ReadFile(inFile, &why, &failed);
    // Three outcomes meet here: bytes, none with a log line for a fault, and none in silence for
    // an empty path or missing file.
    if (failed) Report("SafeReadAllBytes failed! path = " + inFile + " with err = " + why);
    if (!bytes) return std::nullopt;
    return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

std::optional<std::vector<std::string>> GameUtility::SafeReadAllLines(const std::string& inFile) {
    std::string why;
    bool failed = false;
    auto text = ReadFile(inFile, &why, &failed);
    if (failed) Report("SafeReadAllLines failed! path = " + inFile + " with err = " + why);
    if (!text) return std::nullopt;
    // The mark has to go before the split, or it would become part of the first line.
    return FileTool::SplitLines(WithoutBom(std::move(*text)));
}

std::optional<std::string> GameUtility::SafeReadAllText(const std::string& inFile) {
    std::string why;
    bool failed = false;
    auto text = ReadFile(inFile, &why, &failed);
    if (failed) Report("SafeReadAllText failed! path = " + inFile + " with err = " + why);
    if (!text) return std::nullopt;
    return WithoutBom(std::move(*text));
}

bool GameUtility::DeleteDirectory(const std::string& dirPath) {
    std::string why;
    // The cause is dropped and nothing is logged. Unlike SafeDeleteDir, a missing folder answers
    // false here, because it cannot be opened for listing.
    return RemoveTree(dirPath, &why);
}

bool GameUtility::SafeClearDir(const std::string& folderPath) {
    if (folderPath.empty()) return true;
    std::error_code ec;
    std::string why;
    // Clearing means deleting the folder itself and creating it anew below, so a missing folder
    // also ends up as an empty one.
    if (fs::is_directory(folderPath, ec) && !RemoveTree(folderPath, &why)) {
        Report("SafeClearDir failed! path = " + folderPath + " with err = " + why);
        return false;
    }
    fs::create_directories(folderPath, ec);
    if (ec) {
        Report("SafeClearDir failed! path = " + folderPath + " with err = " + Cause(ec));
        return false;
    }
    return true;
}

bool GameUtility::SafeDeleteDir(const std::string& folderPath) {
    if (folderPath.empty()) return true;
    std::error_code ec;
    std::string why;
    // A folder that is not there needs no work and counts as success.
    if (fs::is_directory(folderPath, ec) && !RemoveTree(folderPath, &why)) {
        Report("SafeDeleteDir failed! path = " + folderPath + " with err: " + why);
        return false;
    }
    return true;
}

bool GameUtility::SafeDeleteFile(const std::string& filePath) {
    if (filePath.empty()) return true;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(filePath, ec))) return true;
    Status s = FileTool::SetAttributesNormal(filePath);
    // Deletion is tried only once the attributes are set; the report below takes its cause from
    // whichever of the two steps failed.
    if (s) fs::remove(filePath, ec);
    if (!s || ec) {
        Report("SafeDeleteFile failed! path = " + filePath + " with err: " + (s ? Cause(ec) : s.error()));
        return false;
    }
    return true;
}

bool GameUtility::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName) {
    if (sourceFileName.empty()) return false;
    std::error_code ec;
    // A missing source counts as success and leaves the destination as it was.
    if (!fs::exists(sourceFileName, ec)) return true;
    // The destination has to be out of the way first. SafeDeleteFile has already logged its own
    // failure, so no second line is written here.
    if (!SafeDeleteFile(destFileName)) return false;
    Status s = FileTool::SetAttributesNormal(sourceFileName);
    if (s) {
        fs::rename(sourceFileName, destFileName, ec);
        // A rename cannot move a file between file systems, so that one error is cleared and
        // answered with a copy.
        if (ec == std::errc::cross_device_link) {
            ec.clear();
            fs::copy_file(sourceFileName, destFileName, ec);
            // The source goes only after the copy succeeded, so a failed copy does not cost the
            // file.
            if (!ec) fs::remove(sourceFileName, ec);
        }
    }
    if (!s || ec) {
        Report("SafeRenameFile failed! path = " + sourceFileName + " with err: " + (s ? Cause(ec) : s.error()));
        return false;
    }
    return true;
}

bool GameUtility::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
    std::error_code ec;
    // Unlike SafeRenameFile, a missing source answers false, though also without a log line.
    if (fromFile.empty() || !fs::exists(fromFile, ec)) return false;
    fs::path parent = fs::path(toFile).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);
    if (!ec && fs::exists(toFile, ec)) {
        (void)FileTool::SetAttributesNormal(toFile);
        // copy_file without options refuses an existing target, so the old file is removed
        // beforehand.
        fs::remove(toFile, ec);
    }
    // Each step runs only while `ec` is clear, so the cause reported is that of the first failure.
    if (!ec) fs::copy_file(fromFile, toFile, ec);
    if (ec) {
        Report("SafeCopyFile failed! formFile = " + fromFile + ", toFile = " + toFile + ", with err = " + Cause(ec));
        return false;
    }
    return true;
}

}  // namespace Tovela
