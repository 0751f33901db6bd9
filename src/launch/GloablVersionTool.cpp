#include "launch/GloablVersionTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <unordered_set>

#include "launch/BuildConfig.h"
#include "launch/UpdateManager.h"
#include "launch/VersionNumber.h"
#include "net/HttpTool.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "util/AtomicFile.h"
#include "util/CsvText.h"

using Engine::Log;

namespace Tovela {

VersionInfoPtr GloablVersionTool::localVersionInfo;
VersionInfoPtr GloablVersionTool::remoteVersionInfo;
std::function<void(const VersionInfoPtr&)> GloablVersionTool::callBack;

namespace {

std::string LocalManifestPath() {
    return Engine::Application::persistentDataPath() + "/" + BuildConfig::versionFileName;
}

// The manifest's first line only, without reading its records.
bool ReadManifestVersion(const std::string& path, std::string& version, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string line;
    std::getline(in, line);
    CsvText::Reader reader(line);
    std::vector<std::string> fields;
    if (!reader.Next(fields)) {
        error = reader.error().empty() ? "the manifest has no first line" : reader.error();
        return false;
    }
    version = fields[0];
    return true;
}

std::string ResVersion() {
    // The update manager carries the shipped version once the configuration has been read.
    auto* manager = UpdateManager::HasInstance() ? UpdateManager::Instance()
                                                 : Engine::Object::FindObjectOfType<UpdateManager>();
    return manager ? manager->ShippedVersion() : std::string();
}

// Opens and parses a manifest file; touches nothing else, so any thread may run it.
LocalVersionRead::FileRead ParseManifestFile(const std::string& path) {
    LocalVersionRead::FileRead out;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return out;
    out.opened = true;
    struct stat st {};
    const size_t size = ::fstat(fd, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
    // Read a piece at a time: only the records' paths and digests are kept, never the whole text.
    out.parsed = VersionInfo::ParseStream(
        [fd](char* into, size_t room) -> long {
            while (true) {
                const ssize_t n = ::read(fd, into, room);
                if (n < 0 && errno == EINTR) continue;
                return static_cast<long>(n);
            }
        },
        size, true);
    ::close(fd);
    return out;
}

// The main thread's part of a local read: what the version tool keeps, the log line, the answer.
Result<VersionInfoPtr> AdoptLocal(const std::string& path, const LocalVersionRead::FileRead& read) {
    if (!read.opened) return Failure{"cannot read " + path};
    const VersionInfo::ParseResult& parsed = read.parsed;
    if (parsed.info) {
        GloablVersionTool::localVersionInfo = parsed.info;
        if (UpdateManager::LogSwitch()) Log::Info("本地版本" + parsed.info->version);
    }
    if (!parsed.ok()) return Failure{path + ": " + parsed.error};
    return parsed.info;
}

}  // namespace

Result<VersionInfoPtr> GloablVersionTool::ReadLocalVersion(const std::string& dir) {
    const std::string path = dir + "/" + BuildConfig::versionFileName;
    return AdoptLocal(path, ParseManifestFile(path));
}

LocalVersionRead::LocalVersionRead(const std::string& dir)
    : path_(dir + "/" + BuildConfig::versionFileName), startedWith_(GloablVersionTool::localVersionInfo) {
    // Where no thread can be started, the read runs in `Take` instead.
    read_ = std::async(std::launch::async | std::launch::deferred, [path = path_] {
        auto read = ParseManifestFile(path);
        if (read.parsed.info) read.parsed.info->CreateDict();
        return read;
    });
}

Result<VersionInfoPtr> LocalVersionRead::Take() {
    if (!read_.valid()) return Failure{"no read of " + path_ + " was started"};
    FileRead read = read_.get();
    if (GloablVersionTool::localVersionInfo && GloablVersionTool::localVersionInfo != startedWith_)
        return GloablVersionTool::localVersionInfo;
    return AdoptLocal(path_, read);
}

Result<VersionInfoPtr> GloablVersionTool::ToRemoteVersionInfo(std::string content) {
    auto parsed = VersionInfo::Parse(std::move(content), false);
    if (parsed.info) Log::Info("remoteVersion = " + parsed.info->version);
    // A partial target would make a download look complete that is not: keep the old one.
    if (!parsed.ok()) return Failure{parsed.error};
    // Every use of a target looks its paths up (the comparison, the downloads' records): the
    // index is built now, while a local read on its helper may still be running.
    parsed.info->CreateDict();
    remoteVersionInfo = parsed.info;
    return parsed.info;
}

std::string GloablVersionTool::ManifestVersionOf(std::string_view content) {
    CsvText::Reader reader(content.substr(0, content.find('\n')));
    std::vector<std::string> fields;
    if (!reader.Next(fields)) return {};
    return fields[0];
}

void GloablVersionTool::ReadStreamingAssetsVersion(std::function<void(const VersionInfoPtr&)> cb,
                                                   std::function<void(EUpdateError)> onFail) {
    callBack = std::move(cb);
    const std::string url = Engine::Application::streamingAssetsPath() + "/" + BuildConfig::versionFileName;
    Log::Info("ReadStreamingAssetsVersion url = " + url);
    HttpTool::Instance()->HttpGet(
        url,
        [onFail](int32_t, std::string text) {
            auto manifest = ToRemoteVersionInfo(std::move(text));
            if (!manifest) {
                Log::Error("OnReadWebglVersionInfoSuccess try catch " + manifest.error());
                if (onFail) onFail(EUpdateError::JosonError);
                return;
            }
            if (callBack) callBack(*manifest);
        },
        [onFail](int32_t, std::string error) {
            Log::Error("OnReadWebglVersionInfoFail " + error);
            if (onFail) onFail(EUpdateError::HttpUrlError);
        });
}

VersionFileQueuePtr GloablVersionTool::GetNeedDownLoad(uint64_t& total) {
    if (!localVersionInfo || !remoteVersionInfo) return nullptr;
    return localVersionInfo->Diff(*remoteVersionInfo, false, total);
}

VersionFileQueuePtr GloablVersionTool::GetGameNeedDownLoad(const std::string& gameName, uint64_t& total) {
    if (!remoteVersionInfo) return nullptr;
    // A game checked before the local manifest was read compares against what is installed.
    return EnsureLocalVersion()->DiffGame(*remoteVersionInfo, gameName, total);
}

VersionFileQueuePtr GloablVersionTool::GetNeedDownLoadWebgl(uint64_t& total) {
    if (!localVersionInfo || !remoteVersionInfo) return nullptr;
    return localVersionInfo->DiffAll(*remoteVersionInfo, total);
}

VersionFileInfoPtr GloablVersionTool::GetRemoreVersionFileInfo(const std::string& fileName) {
    return remoteVersionInfo ? remoteVersionInfo->GetVersionFileInfo(fileName) : nullptr;
}

VersionInfoPtr GloablVersionTool::EnsureLocalVersion() {
    // Saving a fresh manifest over an installed one that was merely not read yet would forget
    // everything it names; read it first.
    // A manifest that cannot be read has already been logged by the read; what follows starts
    // an empty one either way.
    if (!localVersionInfo) (void)ReadLocalVersion(Engine::Application::persistentDataPath());
    if (!localVersionInfo) localVersionInfo = std::make_shared<VersionInfo>();
    localVersionInfo->CreateDict();
    return localVersionInfo;
}

void GloablVersionTool::UpdateLocalVersion(const VersionFileInfoPtr& info) {
    EnsureLocalVersion()->UpdateVersionFileInfo(info);
    SaveLocalVersion(*localVersionInfo);
}

namespace {

// A manifest of many records is megabytes of text: it is formatted and written a piece at a
// time rather than held whole.
constexpr size_t kSavePiece = 1u << 20;

bool SaveFiltered(const VersionInfo& info, const std::function<bool(std::string_view)>& skip) {
    // The files this manifest names must be on the disk before the manifest is.
    AtomicFile::SyncWritten();
    size_t next = 0;
    Status written = AtomicFile::WriteDurablePieces(LocalManifestPath(), [&](std::string& piece) {
        if (piece.capacity() < kSavePiece + 4096) piece.reserve(kSavePiece + 4096);
        if (next == 0) piece.append(CsvText::kBom);
        next = info.AppendCsvPart(piece, next, kSavePiece, skip);
        return next <= info.RecordCount();
    });
    if (!written) {
        Log::Error("versions.csv save failed: " + written.error());
        return false;
    }
    return true;
}

}  // namespace

bool GloablVersionTool::SaveLocalVersion(const VersionInfo& info) { return SaveFiltered(info, nullptr); }

bool GloablVersionTool::SaveLocalVersionExcept(const VersionInfo& info, const VersionFileQueue& replacements) {
    std::unordered_set<std::string_view> leaving;
    for (const auto& r : replacements) leaving.insert(r->path);
    // Nothing listed is about to change: the manifest on disk already only names whole files.
    bool dropped = false;
    for (const auto& r : replacements) dropped = dropped || info.FindRecord(r->path).has_value();
    if (!dropped) return true;
    return SaveFiltered(info, [&](std::string_view path) { return leaving.count(path) > 0; });
}

bool GloablVersionTool::NeedCopy() {
    const bool log = UpdateManager::LogSwitch();
    const std::string& root = Engine::Application::persistentDataPath();
    std::error_code ec;
    if (!std::filesystem::exists(root + "/" + BuildConfig::configFileName, ec)) {
        if (log) Log::Info("config.bytes不存在，需要拷贝");
        return true;
    }
    if (!std::filesystem::exists(LocalManifestPath(), ec)) {
        if (log) Log::Info("versions.csv不存在，需要拷贝");
        return true;
    }
    std::string localVersion, error;
    if (!ReadManifestVersion(LocalManifestPath(), localVersion, error)) {
        Log::Warning("NeedCopy: " + error);
        return true;
    }
    const std::string resVersion = ResVersion();
    if (log) Log::Info("外部版本是" + localVersion + " app内部版本是" + resVersion);
    if (!Engine::PlayerPrefs::HasKey("copyVersion")) {
        if (log) Log::Info("没有copyVersion 需要拷贝");
        return true;
    }
    auto shipped = VersionNumber::Parse(resVersion);
    if (!shipped) {
        Log::Warning("NeedCopy: the shipped version \"" + resVersion + "\" is not a version number");
        return true;
    }
    const std::string copyVersion = Engine::PlayerPrefs::GetString("copyVersion");
    if (!copyVersion.empty()) {
        auto copied = VersionNumber::Parse(copyVersion);
        if (!copied) {
            Log::Warning("NeedCopy: copyVersion \"" + copyVersion + "\" is not a version number");
            return true;
        }
        if (*shipped > *copied) return true;
    }
    auto installed = VersionNumber::Parse(localVersion);
    if (!installed) {
        Log::Warning("NeedCopy: the installed version \"" + localVersion + "\" is not a version number");
        return true;
    }
    return *shipped > *installed;
}

void GloablVersionTool::Clear() {
    localVersionInfo.reset();
    remoteVersionInfo.reset();
    callBack = nullptr;
}

}  // namespace Tovela
