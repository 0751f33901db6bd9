#include "launch/CopyTask.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "launch/BuildConfig.h"
#include "launch/FileLanding.h"
#include "launch/VersionInfo.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/web/WebRequest.h"
#include "util/AtomicFile.h"
#include "util/FileDigest.h"
#include "util/Md5.h"
#include "util/ContentPath.h"

using Engine::Log;
namespace fs = std::filesystem;

namespace Tovela {

bool CopyTask::MakeSureFolderExists(const std::string& folderPath) {
    std::error_code ec;
    if (fs::is_directory(folderPath, ec)) return true;
    fs::create_directories(folderPath, ec);
    if (ec) {
        Log::Error("cannot create folder " + folderPath + ": " + ec.message());
        return false;
    }
    return true;
}

namespace {

enum class LocalCopy { Stored, Unreadable, Mismatch, WriteFailed };

// One read of the whole file (the shipped manifest, which the copy installs last).
bool ReadAll(const std::string& path, std::string& out) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out.clear();
    char buf[64 * 1024];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return n == 0;
        }
        out.append(buf, static_cast<size_t>(n));
    }
}

// Opens where the copy of `target` is written: the target itself when `inPlace` and nothing is
// there yet, else a fresh temporary file beside it (then `temp` names it). The target's folder
// is made only when the open fails for want of it: a stat per file costs more than the miss.
int OpenDestination(const std::string& target, bool inPlace, std::string& temp, std::string& detail) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    auto open = [&](const std::string& path) {
        int fd = ::open(path.c_str(), kFlags, 0644);
        if (fd < 0 && errno == ENOENT) {
            std::error_code ec;
            fs::create_directories(fs::path(target).parent_path(), ec);
            fd = ::open(path.c_str(), kFlags, 0644);
        }
        return fd;
    };
    temp.clear();
    if (inPlace) {
        int fd = open(target);
        if (fd >= 0 || errno != EEXIST) {
            if (fd < 0) detail = "cannot create " + target + ": " + std::strerror(errno);
            return fd;
        }
    }
    temp = AtomicFile::TempPathFor(target);
    int fd = open(temp);
    if (fd < 0) detail = "cannot create " + temp + ": " + std::strerror(errno);
    return fd;
}

// Copies a file of a package that lies in a plain folder: read in blocks, each block hashed
// and written, the whole kept only when size and digest match the record. One pass over the
// bytes, no request machinery, and memory bounded by the block whatever the file's size.
//
// A file that replaces another, or that is read before the manifest is (`inPlace` false), is
// written to a temporary file renamed over the target once it matched, so a reader sees the
// old file or the whole new one. A file whose target is free is written where it belongs, which
// saves a rename per file (a third of the copy's time on thousands of small files): no manifest
// names it while it is written, since the copy takes every file it copies out of the installed
// manifest first and names only the files that arrived, after they are flushed.
LocalCopy CopyLocalFile(const std::string& source, const std::string& target, const VersionFileInfo* record,
                        bool inPlace, uint64_t& size, std::string& detail) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        detail = std::strerror(errno);
        return LocalCopy::Unreadable;
    }
    std::string temp;
    int out = OpenDestination(target, inPlace, temp, detail);
    if (out < 0) {
        ::close(in);
        return LocalCopy::WriteFailed;
    }
    const std::string& written = temp.empty() ? target : temp;
    // The main thread is the only copier; one block serves every file.
    static std::vector<char> block(256 * 1024);
    Md5 md5;
    size = 0;
    LocalCopy result = LocalCopy::Stored;
    while (result == LocalCopy::Stored) {
        ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            detail = std::strerror(errno);
            result = LocalCopy::Unreadable;
            break;
        }
        if (n == 0) break;
        md5.Update(block.data(), static_cast<size_t>(n));
        size += static_cast<uint64_t>(n);
        if (const int err = AtomicFile::WriteAll(out, std::string_view(block.data(), static_cast<size_t>(n))); err != 0) {
            detail = "cannot write " + written + ": " + std::strerror(err);
            result = LocalCopy::WriteFailed;
        }
    }
    ::close(in);
    if (::close(out) != 0 && result == LocalCopy::Stored) {
        detail = "cannot close " + written + ": " + std::strerror(errno);
        result = LocalCopy::WriteFailed;
    }
    if (result == LocalCopy::Stored && record) {
        auto digest = md5.Finish();
        if (!digest) {
            detail = digest.error();
            result = LocalCopy::WriteFailed;
        } else if (!FileLanding::Matches(size, *digest, *record, &detail)) {
            result = LocalCopy::Mismatch;
        }
    }
    if (result != LocalCopy::Stored) {
        AtomicFile::Remove(written);  // in place too: the file is ours, made by this open
    } else if (temp.empty()) {
        AtomicFile::AddWritten(target);
    } else if (Status committed = AtomicFile::Commit(temp, target); !committed) {
        detail = committed.error();
        AtomicFile::Remove(temp);
        result = LocalCopy::WriteFailed;
    }
    return result;
}

}  // namespace

bool CopyTask::PackageIsLocalFolder() {
    std::error_code ec;
    return fs::is_directory(Engine::Application::streamingAssetsPath(), ec);
}

CopyTask::Outcome CopyTask::CopyLocal(const PathAndName& config, VersionInfo* shipped, bool inPlace, uint64_t* bytes) {
    Outcome outcome;
    auto target = ContentPath::Resolve(Engine::Application::persistentDataPath(), config.pathName);
    if (!target) {
        Log::Error("refused to copy \"" + config.pathName + "\": " + target.error());
        return outcome;
    }
    const std::string source = Engine::Application::streamingAssetsPath() + "/" + config.pathName;
    if (config.pathName == BuildConfig::versionFileName) {
        std::string text;
        if (!ReadAll(source, text)) {
            Log::Error(std::string(std::strerror(errno)) + "uri = " + source);
        } else {
            if (bytes) *bytes += text.size();
            outcome.isManifest = true;
            outcome.manifest = std::move(text);
        }
        return outcome;
    }
    VersionFileInfoPtr record = shipped ? shipped->GetVersionFileInfo(config.pathName) : nullptr;
    std::string detail;
    uint64_t size = 0;
    switch (CopyLocalFile(source, *target, record.get(), inPlace, size, detail)) {
        case LocalCopy::Stored:
            outcome.stored = true;
            break;
        case LocalCopy::Unreadable:
            Log::Error(detail + "uri = " + source);
            break;
        case LocalCopy::Mismatch:
            Log::Error("shipped file " + config.pathName + " does not match its manifest (" + detail + ")");
            break;
        case LocalCopy::WriteFailed:
            Log::Error("cannot copy " + config.pathName + ": " + detail);
            break;
    }
    if (bytes) *bytes += size;
    return outcome;
}

Engine::Task CopyTask::CopyFile(PathAndName config, int /*index*/, int /*count*/, std::shared_ptr<VersionInfo> shipped,
                                std::shared_ptr<Outcome> outcome) {
    if (PackageIsLocalFolder()) {
        Outcome done = CopyLocal(config, shipped.get(), false);
        if (outcome) *outcome = std::move(done);
        co_return;
    }
    const std::string& root = Engine::Application::persistentDataPath();
    auto target = ContentPath::Resolve(root, config.pathName);
    if (!target) {
        Log::Error("refused to copy \"" + config.pathName + "\": " + target.error());
        co_return;
    }
    const std::string source = Engine::Application::streamingAssetsPath() + "/" + config.pathName;
    const bool isManifest = config.pathName == BuildConfig::versionFileName;
    std::error_code ec;
    uint64_t size = fs::file_size(source, ec);
    FileLanding landing(*target, ec ? 0 : size);
    auto request = Engine::WebRequest::Get(source);
    if (!isManifest) landing.Prepare(*request);
    co_await request->SendWebRequest();
    if (request->isNetworkError() || request->isHttpError()) {
        Log::Error(request->error() + "uri = " + request->url());
        co_return;
    }
    if (!config.path.empty()) {
        if (auto folder = ContentPath::Resolve(root, config.path)) {
            MakeSureFolderExists(*folder);
        } else {
            Log::Error("refused folder \"" + config.path + "\": " + folder.error());
        }
    }
    if (isManifest) {
        if (outcome) {
            outcome->isManifest = true;
            outcome->manifest = request->text();
        }
        co_return;
    }
    VersionFileInfoPtr record = shipped ? shipped->GetVersionFileInfo(config.pathName) : nullptr;
    std::string detail;
    switch (landing.Land(*request, record.get(), &detail)) {
        case FileLanding::Result::Stored:
            if (outcome) outcome->stored = true;
            break;
        case FileLanding::Result::Mismatch:
            Log::Error("shipped file " + config.pathName + " does not match its manifest (" + detail + ")");
            break;
        case FileLanding::Result::WriteFailed:
            Log::Error("cannot copy " + config.pathName + ": " + detail);
            break;
    }
}

}  // namespace Tovela
