#include "util/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;

namespace Tovela {

namespace {

constexpr std::string_view kTempMark = ".tvpart-";

std::atomic<unsigned long> g_counter{0};
// Landed but not yet flushed; main thread only, like every writer of the content.
std::vector<std::string>& Pending() {
    static std::vector<std::string> pending;
    return pending;
}

void SyncPath(const char* path, int flags) {
    int fd = ::open(path, flags | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

Failure SystemError(const std::string& what, const std::string& path, int err) {
    return Failure{what + " " + path + ": " + std::strerror(err)};
}

Status EnsureParent(const std::string& target) {
    fs::path parent = fs::path(target).parent_path();
    if (parent.empty()) return {};
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec && !fs::is_directory(parent)) return Failure{"cannot create folder " + parent.string() + ": " + ec.message()};
    return {};
}

void SyncFolderOf(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    SyncPath(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY);
}

Status WriteImpl(const std::string& target, std::string_view bytes, bool durable) {
    TRY(EnsureParent(target));
    std::string temp = AtomicFile::TempPathFor(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return SystemError("cannot create", temp, errno);
    auto fail = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return SystemError(what, temp, err);
    };
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return fail("cannot write", n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    if (durable && ::fsync(fd) != 0) return fail("cannot flush", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return SystemError("cannot close", temp, err);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return SystemError("cannot rename over", target, err);
    }
    if (durable) {
        SyncFolderOf(target);
    } else {
        Pending().push_back(target);
    }
    return {};
}

}  // namespace

std::string AtomicFile::TempPathFor(const std::string& target) {
    return target + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(++g_counter);
}

bool AtomicFile::IsTempName(std::string_view fileName) {
    return fileName.find(kTempMark) != std::string_view::npos;
}

Status AtomicFile::Write(const std::string& target, std::string_view bytes) { return WriteImpl(target, bytes, false); }

Status AtomicFile::WriteDurable(const std::string& target, std::string_view bytes) {
    return WriteImpl(target, bytes, true);
}

Status AtomicFile::Commit(const std::string& tempPath, const std::string& target) {
    TRY(EnsureParent(target));
    if (::rename(tempPath.c_str(), target.c_str()) != 0) return SystemError("cannot rename over", target, errno);
    Pending().push_back(target);
    return {};
}

void AtomicFile::SyncWritten() {
    auto& pending = Pending();
    std::unordered_set<std::string> folders;
    // In batches: first every file's write-back is started, then each is waited for, so the
    // disk sees one stream of writes instead of one round trip per file.
    constexpr size_t kBatch = 256;
    for (size_t at = 0; at < pending.size(); at += kBatch) {
        std::vector<int> fds;
        for (size_t i = at; i < std::min(pending.size(), at + kBatch); ++i) {
            folders.insert(fs::path(pending[i]).parent_path().string());
            int fd = ::open(pending[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
            fds.push_back(fd);
        }
        for (int fd : fds) {
            ::fsync(fd);
            ::close(fd);
        }
    }
    for (const auto& folder : folders) SyncPath(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    pending.clear();
}

size_t AtomicFile::PendingSyncCount() { return Pending().size(); }

int AtomicFile::SweepStale(const std::string& root) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return 0;
    const std::string mine = std::string(kTempMark) + std::to_string(::getpid()) + "-";
    int removed = 0;
    for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().filename().string();
        if (!IsTempName(name) || name.find(mine) != std::string::npos) continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm)) ++removed;
    }
    return removed;
}

void AtomicFile::Remove(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace Tovela
