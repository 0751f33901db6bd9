/*
 * Offers whole-file reads and writes, digests, and operations on folder trees such as copying,
 * clearing and collecting names. Failures come back as a Status or Result with a message, and file
 * system calls use their error_code forms instead of throwing. Text is read through ReadAll, with
 * FileRead dropping a byte-order mark on top, and is written through WriteAll. The tree copiers
 * and file collectors start from FilesBelow, which finishes and sorts its list before a file is
 * touched, so their own changes cannot disturb the walk.
 */
#include "util/FileTool.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "util/Md5.h"

namespace Tovela {

namespace fs = std::filesystem;

namespace {

Status Fail(const std::string& what, const std::string& path, const std::error_code& ec) {
    return Status::Fail(what + " " + path + ": " + ec.message());
}

// The length test comes first because the unsigned subtraction would wrap for a suffix longer than
// `s`. An empty suffix matches every name, so callers with an optional suffix must test for that
// themselves.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string Generic(const fs::path& p) { return p.generic_string(); }

// Opening truncates the file, so a caller that rewrites what it has read must hold the whole
// content in memory by then, as FileContentReplace does.
Status WriteAll(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return Status::Fail("cannot write " + path + ": " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closed before the last test because buffered bytes may reach the file only now; a full disk
    // can first show up here.
    out.close();
    if (!out) return Status::Fail("cannot write " + path + ": " + std::strerror(errno));
    return {};
}

Result<std::string> ReadAll(const std::string& path) {
    std::error_code ec;
    // Tested before opening, since on some systems a folder opens as a stream and fails only when
    // it is read.
    if (!fs::is_regular_file(path, ec)) return Result<std::string>::Fail("no file " + path);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Result<std::string>::Fail("cannot read " + path + ": " + std::strerror(errno));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Result<std::string>::Fail("cannot read " + path + ": " + std::strerror(errno));
    return text;
}

std::string WithoutBom(std::string text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return text;
}

// Subfolders of one level, sorted, as names or as "/" paths.
Status Subfolders(const std::string& folder, bool fullName, std::vector<std::string>& list,
                  bool (*keep)(const std::string&)) {
    std::error_code ec;
    std::vector<std::string> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // An error from this test skips the entry but does not end the loop: the increment that
        // follows sets `ec` afresh. After the loop `ec` therefore speaks of opening or advancing
        // the listing.
        if (!it->is_directory(ec)) continue;
        std::string name = it->path().filename().string();
        if (keep(name)) found.push_back(fullName ? Generic(it->path()) : name);
    }
    if (ec) return Fail("cannot list", folder, ec);
    // Directory order is unspecified, so the names are sorted here. They go behind what `list`
    // already holds: the result is in order per call, not across several calls. A failed listing
    // leaves `list` as it was.
    std::sort(found.begin(), found.end());
    list.insert(list.end(), found.begin(), found.end());
    return {};
}

// The rfind call with position 0 is a prefix test: "Game_12" passes and "MyGame_1" does not. Case
// counts.
bool IsScriptFolder(const std::string& name) {
    return name == "Start" || name == "Lobby" || name.rfind("Game_", 0) == 0;
}

// Files below `folder`, sorted by path, for the collectors and copiers.
Result<std::vector<fs::path>> FilesBelow(const std::string& folder) {
    std::error_code ec;
    std::vector<fs::path> files;
    // Links to folders are not descended into, which is the iterator's default, while a link to a
    // regular file counts as a file.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    if (ec) return Result<std::vector<fs::path>>::Fail("cannot list " + folder + ": " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

// Rebuilds the tree file by file, creating target folders as they are needed, so a source folder
// that holds no copied file does not appear in the target. Existing targets are overwritten. The
// first failure ends the work, and files copied before it stay.
Status CopyTree(const std::string& srcdir, const std::string& desdir, bool (*skip)(const std::string&, const std::string&),
                const std::string& exception) {
    auto files = FilesBelow(srcdir);
    if (!files) return Status::Fail(files.error());
    std::error_code ec;
    for (const auto& f : files.value()) {
        std::string name = f.filename().string();
        if (skip(name, exception)) continue;
        // With `srcdir` "a" and `desdir` "d", the file "a/b/c.txt" lands at "d/b/c.txt". Each
        // following step runs only while `ec` is clear, so the one test at the end reports
        // whichever step failed.
        fs::path target = fs::path(desdir) / fs::relative(f, srcdir, ec);
        if (!ec) fs::create_directories(target.parent_path(), ec);
        if (!ec) fs::copy_file(f, target, fs::copy_options::overwrite_existing, ec);
        if (ec) return Fail("cannot copy", Generic(f), ec);
    }
    return {};
}

}  // namespace

// A file that does not exist gives a successful but empty string, so a caller must tell an empty
// digest from a real one; a failed Result means the digest itself could not be made.
Result<std::string> FileTool::GetFileMd5(const std::string& fileName) {
    std::error_code ec;
    if (!fs::exists(fileName, ec)) return std::string();
    auto digest = Md5::OfFile(fileName);
    if (!digest) return Result<std::string>::Fail("GetMD5HashFromFile() fail,error:" + digest.error());
    return digest;
}

Result<std::string> FileTool::GetMD5Hash(std::span<const uint8_t> bytedata) {
    auto digest = Md5::OfBytes(bytedata.data(), bytedata.size());
    if (!digest) return Result<std::string>::Fail("GetMD5Hash() fail,error:" + digest.error());
    return digest;
}

Result<std::string> FileTool::GetMD5Hash(std::string_view bytedata) {
    return GetMD5Hash(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytedata.data()), bytedata.size()));
}

// Unlike GetFileMd5, this reports a missing file as a failure.
Result<uint64_t> FileTool::GetFileSize(const std::string& fileName) {
    std::error_code ec;
    auto size = fs::file_size(fileName, ec);
    if (ec) return Result<uint64_t>::Fail("cannot measure " + fileName + ": " + ec.message());
    return static_cast<uint64_t>(size);
}

// Creates missing parents too, and succeeds when the folder is already there, so repeated calls do
// no harm.
Status FileTool::MakeSureFolderExists(const std::string& folderPath) {
    std::error_code ec;
    fs::create_directories(folderPath, ec);
    if (ec) return Fail("cannot create folder", folderPath, ec);
    return {};
}

Result<std::string> FileTool::FileRead(const std::string& path) {
    auto text = ReadAll(path);
    if (!text) return text;
    return WithoutBom(std::move(text).value());
}

// `path` and `filePathName` are joined as plain text, so the slash between them must be part of
// one of them. "out/" with "a/b.txt" creates "out/" and "out/a", then writes "out/a/b.txt"; "out"
// with the same name would aim at "outa/b.txt".
Status FileTool::SaveFile(std::span<const uint8_t> bytes, const std::string& path, const std::string& filePathName) {
    if (Status s = MakeSureFolderExists(path); !s) return s;
    size_t slash = filePathName.find_last_of('/');
    if (slash != std::string::npos)
        if (Status s = MakeSureFolderExists(path + filePathName.substr(0, slash)); !s) return s;
    return WriteAll(path + filePathName,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Joins the two texts in the same plain way but creates no folder, so the target's folder must
// already exist.
Status FileTool::SaveFile(std::string_view txt, const std::string& path, const std::string& fileName) {
    return WriteAll(path + fileName, txt);
}

// The last line gets its line feed as well: "a" and "b" are written as "a\nb\n", which SplitLines
// turns back into the same two lines. An empty list leaves an empty file.
Status FileTool::SaveFile(const std::string& path, const std::vector<std::string>& allLine) {
    std::string text;
    for (const auto& line : allLine) {
        text += line;
        text += '\n';
    }
    return WriteAll(path, text);
}

Result<std::vector<std::string>> FileTool::ReadFile(const std::string& path) {
    auto text = FileRead(path);
    if (!text) return Result<std::vector<std::string>>::Fail(text.error());
    return SplitLines(text.value());
}

// Accepts "\n", "\r" and "\r\n" as one break each. "a\r\n\nb" gives "a", an empty line and "b". A
// break at the very end adds no further empty line, and empty text gives no lines.
std::vector<std::string> FileTool::SplitLines(std::string_view t) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] != '\n' && t[i] != '\r') continue;
        lines.emplace_back(t.substr(start, i - start));
        if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < t.size()) lines.emplace_back(t.substr(start));
    return lines;
}

Status FileTool::SetAttributesNormal(const std::string& path) {
    std::error_code ec;
    auto status = fs::symlink_status(path, ec);
    if (ec) return Fail("cannot read the attributes of", path, ec);
    // Changing permissions follows a link and would alter its target, so links are left alone.
    if (fs::is_symlink(status)) return {};
    fs::perms add = fs::perms::owner_read | fs::perms::owner_write;
    // A folder needs the execute bit before its entries can be reached. The bits are added to
    // those already set; nothing is taken away.
    if (fs::is_directory(status)) add |= fs::perms::owner_exec;
    fs::permissions(path, add, fs::perm_options::add, ec);
    if (ec) return Fail("cannot change the attributes of", path, ec);
    return {};
}

// Empties the folder but keeps the folder itself; a path that is not a folder counts as done. For
// a subfolder the order matters: it is made accessible, then emptied by recursion, and then
// removed, since fs::remove deletes a folder only when it is empty.
Status FileTool::ClearFolder(const std::string& path) {
    std::error_code ec;
    if (!fs::is_directory(path, ec)) return {};
    // The entries are gathered first, because it is unspecified whether a running iterator notices
    // deletions.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) return Fail("cannot list", path, ec);
    for (const auto& e : entries) {
        std::string p = e.string();
        // The status is that of the entry itself, so a link to a folder goes to the other branch:
        // the link is deleted and what it points to keeps its contents.
        if (fs::is_directory(fs::symlink_status(e, ec))) {
            if (Status s = SetAttributesNormal(p); !s) return s;
            if (Status s = ClearFolder(p); !s) return s;
        } else {
            (void)SetAttributesNormal(p);
        }
        fs::remove(e, ec);
        if (ec) return Fail("cannot delete", p, ec);
    }
    return {};
}

// Works on the text alone and takes either slash as a separator. "/a/b//" is trimmed to "/a/b" and
// gives "b"; a lone "/" gives an empty string.
std::string FileTool::GetFolderName(const std::string& fullPath) {
    std::string p = fullPath;
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\')) p.pop_back();
    size_t slash = p.find_last_of("/\\");
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Compares the normalised texts without asking the disk, so neither path has to exist and links
// are not resolved. From "/a/b" to "/a/c/d" the answer is "../c/d", and for equal paths it is ".".
// Where no relative path can be formed, as between an absolute and a relative one, `fullPath` is
// returned.
std::string FileTool::CreateRelativePath(const std::string& startFolder, const std::string& fullPath) {
    fs::path relative = fs::path(fullPath).lexically_normal().lexically_relative(fs::path(startFolder).lexically_normal());
    std::string out = relative.empty() ? Generic(fs::path(fullPath)) : Generic(relative);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

Status FileTool::RenameFolder(const std::string& oldFullPath, const std::string& newFullPath) {
    std::error_code ec;
    if (!fs::is_directory(oldFullPath, ec)) return Status::Fail("no folder " + oldFullPath);
    // Needed because a POSIX rename silently replaces an empty folder of the new name.
    if (fs::exists(newFullPath, ec)) return Status::Fail("cannot move " + oldFullPath + ": " + newFullPath + " exists");
    // A rename moves no data, so a target on another file system ends in the failure below.
    fs::rename(oldFullPath, newFullPath, ec);
    if (ec) return Fail("cannot move", oldFullPath, ec);
    return {};
}

Status FileTool::FileContentReplace(const std::string& path, std::string_view srcStr, std::string_view desStr) {
    // An empty search text would be found at `start` again and again without moving on, and the
    // loop below would not end.
    if (srcStr.empty()) return Status::Fail("FileContentReplace " + path + ": the text to replace is empty");
    // Read without FileRead, so a byte-order mark survives the rewrite.
    auto text = ReadAll(path);
    if (!text) return Status::Fail(text.error());
    std::string t = std::move(text).value();
    std::string out;
    out.reserve(t.size());
    size_t start = 0;
    // Searches the original text from behind the last match, so inserted text is not searched
    // again: replacing "a" by "aa" in "aba" gives "aabaa".
    for (size_t at = t.find(srcStr); at != std::string::npos; at = t.find(srcStr, start)) {
        out.append(t, start, at - start);
        out.append(desStr);
        start = at + srcStr.size();
    }
    out.append(t, start, std::string::npos);
    return WriteAll(path, out);
}

// Creates the folders of `resPath` one level at a time below `path`, which must exist already
// unless `resPath` names nothing, as create_directory makes a single level. The last part becomes
// a folder too, whatever it looks like.
Status FileTool::CreatePath(const std::string& path, const std::string& resPath) {
    fs::path current(path);
    size_t start = 0;
    while (start <= resPath.size()) {
        size_t slash = resPath.find('/', start);
        std::string part = resPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Doubled, leading and trailing slashes give empty parts, which are skipped: "a//b/"
        // creates "a" and "a/b".
        if (!part.empty()) {
            current /= part;
            std::error_code ec;
            if (!fs::is_directory(current, ec)) {
                fs::create_directory(current, ec);
                if (ec) return Fail("cannot create folder", current.string(), ec);
            }
        }
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return {};
}

// With `isFullName` a subfolder "Lobby" of "lua" is added as "lua/Lobby", otherwise as "Lobby".
// Deeper levels are not searched.
Status FileTool::CollectionFolder(const std::string& folderName, bool isFullName, std::vector<std::string>& list) {
    return Subfolders(folderName, isFullName, list, &IsScriptFolder);
}

Status FileTool::CollectionBuildLuadFolder(const std::string& folderName, bool isFullName,
                                           std::vector<std::string>& list) {
    return Subfolders(folderName, isFullName, list,
                      [](const std::string& n) { return n != ".vscode" && IsScriptFolder(n); });
}

// Takes every direct subfolder except ".vscode", without the name rule that CollectionFolder
// applies.
Status FileTool::CollectionBuildSubLuadFolder(const std::string& folderName, bool isFullName,
                                              std::vector<std::string>& list) {
    return Subfolders(folderName, isFullName, list, [](const std::string& n) { return n != ".vscode"; });
}

Status FileTool::CollectionFile(const std::string& folderName, const std::string& extension,
                                std::vector<std::string>& list, const std::string& exception) {
    auto files = FilesBelow(folderName);
    if (!files) return Status::Fail(files.error());
    for (const auto& f : files.value()) {
        std::string name = f.filename().string();
        if (!EndsWith(name, extension)) continue;
        // The test for an empty `exception` is essential: EndsWith is true for an empty suffix,
        // and every file would be left out.
        if (!exception.empty() && EndsWith(name, exception)) continue;
        list.push_back(Generic(f));
    }
    return {};
}

// Deletes at all depths below `path` and leaves the folders standing. An empty `extension` matches
// every file name, so it selects everything that `exception` does not spare.
Status FileTool::DeleteAllFileByExtension(const std::string& path, const std::string& extension,
                                          const std::string& exception) {
    std::vector<std::string> doomed;
    if (Status s = CollectionFile(path, extension, doomed, exception); !s) return s;
    for (const auto& f : doomed) {
        (void)SetAttributesNormal(f);
        std::error_code ec;
        fs::remove(f, ec);
        if (ec) return Fail("cannot delete", f, ec);
    }
    return {};
}

Status FileTool::CopyDirectory(const std::string& srcdir, const std::string& desdir, const std::string& exception) {
    return CopyTree(srcdir, desdir,
                    [](const std::string& name, const std::string& ex) {
                        // These suffixes are left out at every depth; `exception` adds one more
                        // when it is not empty.
                        return EndsWith(name, ".meta") || EndsWith(name, ".zip") || (!ex.empty() && EndsWith(name, ex));
                    },
                    exception);
}

// Differs from CopyDirectory in that ".zip" files are copied as well; the empty exception is
// ignored by this rule.
Status FileTool::CopyDirectoryAll(const std::string& srcdir, const std::string& desdir) {
    return CopyTree(srcdir, desdir, [](const std::string& name, const std::string&) { return EndsWith(name, ".meta"); },
                    "");
}

Status FileTool::CopyLua(const std::string& srcdir, const std::string& desPath, const std::string& suffix,
                         const std::string& extension) {
    // Both cases yield a temporary string, whose life the reference extends to the end of the
    // method.
    const std::string& want = suffix.empty() ? std::string(".lua") : suffix;
    auto files = FilesBelow(srcdir);
    if (!files) return Status::Fail(files.error());
    std::error_code ec;
    for (const auto& f : files.value()) {
        std::string name = f.filename().string();
        if (EndsWith(name, ".meta") || !EndsWith(name, want)) continue;
        fs::path target = fs::path(desPath) / fs::relative(f, srcdir, ec);
        // Appended to the whole file name without a separator: "a/b.lua" with ".txt" becomes
        // "a/b.lua.txt", and an empty `extension` keeps the name.
        target += extension;
        if (!ec) fs::create_directories(target.parent_path(), ec);
        if (!ec) fs::copy_file(f, target, fs::copy_options::overwrite_existing, ec);
        if (ec) return Fail("cannot copy", Generic(f), ec);
    }
    return {};
}

}  // namespace Tovela
