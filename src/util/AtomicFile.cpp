#include "util/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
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

void FlushPaths(const std::vector<std::string>& paths);

// A batch of landed files being flushed on a helper thread while more files arrive, so the
// barrier before the manifest only waits for the rest. At most one batch is in flight; its
// thread is joined before the next barrier (and at exit).
class BackgroundFlush {
public:
    // Each barrier on the helper thread holds up the file system's other writers while it
    // commits, so the batch is large enough that a copy of thousands of small files sees few.
    static constexpr size_t kBatch = 512;
    ~BackgroundFlush() { Wait(); }
    // Hands the pending files over when a batch is full and the previous one has finished.
    void Offer(std::vector<std::string>& pending) {
        if (pending.size() < kBatch) return;
        if (worker_.joinable()) {
            if (!done_.load(std::memory_order_acquire)) return;
            worker_.join();
        }
        done_.store(false, std::memory_order_relaxed);
        worker_ = std::thread([this, batch = std::move(pending)] {
            FlushPaths(batch);
            done_.store(true, std::memory_order_release);
        });
        pending.clear();
    }
    void Wait() {
        if (worker_.joinable()) worker_.join();
    }

private:
    std::thread worker_;
    std::atomic<bool> done_{true};
};

BackgroundFlush& Background() {
    static BackgroundFlush flush;
    return flush;
}

// A file that a rename replaces is released when its last reference goes: the kernel drops its
// cached pages and frees its blocks then, in the rename itself unless something holds it open.
// That is about a millisecond per MiB (15 ms for a manifest of 200,000 records), spent in the
// frame that saved. A large file being replaced is held open across the rename and let go on a
// helper thread instead; small ones cost less than the hand-over.
class DeferredRelease {
public:
    static constexpr off_t kFrom = 1 << 20;
    ~DeferredRelease() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
    }
    // An open reference to `target` when it is a large file, else -1.
    static int Hold(const std::string& target) {
        // One call for the many small or new files; only a large one is opened.
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < kFrom) return -1;
        // Non-blocking, so a target swapped for something else since (a FIFO) cannot hang the open.
        return ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    }
    void Release(int fd) {
        if (fd < 0) return;
        {
            std::lock_guard lock(mutex_);
            fds_.push_back(fd);
            if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (true) {
            wake_.wait(lock, [this] { return stop_ || !fds_.empty(); });
            if (fds_.empty()) return;
            std::vector<int> batch;
            batch.swap(fds_);
            lock.unlock();
            for (int fd : batch) ::close(fd);
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<int> fds_;
    bool stop_ = false;
    std::thread worker_;
};

DeferredRelease& Releaser() {
    static DeferredRelease releaser;
    return releaser;
}

// Renames `from` over `to`, the replaced file released off this thread when it is large.
int RenameOver(const std::string& from, const std::string& to) {
    const int held = DeferredRelease::Hold(to);
    const int rc = ::rename(from.c_str(), to.c_str());
    const int err = errno;
    if (rc == 0) {
        Releaser().Release(held);
    } else if (held >= 0) {
        ::close(held);
    }
    errno = err;
    return rc;
}

void Landed(const std::string& target) {
    auto& pending = Pending();
    pending.push_back(target);
    Background().Offer(pending);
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

// `next` hands out the bytes piece by piece: it sets its argument to the next piece and answers
// whether there was one.
Status WriteImpl(const std::string& target, const std::function<bool(std::string_view&)>& next, bool durable) {
    TRY(EnsureParent(target));
    std::string temp = AtomicFile::TempPathFor(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return SystemError("cannot create", temp, errno);
    auto fail = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(temp.c_str());
        return SystemError(what, temp, err);
    };
    off_t written = 0;
    for (std::string_view bytes; next(bytes);) {
        if (const int err = AtomicFile::WriteAll(fd, bytes); err != 0) return fail("cannot write", err);
#if defined(__linux__)
        // Write-back of a large file starts piece by piece, so the flush at the end waits for
        // the last piece rather than for the whole file.
        if (durable && bytes.size() >= (256u << 10)) {
            ::sync_file_range(fd, written, static_cast<off_t>(bytes.size()), SYNC_FILE_RANGE_WRITE);
        }
#endif
        written += static_cast<off_t>(bytes.size());
    }
    if (durable && ::fsync(fd) != 0) return fail("cannot flush", errno);
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return SystemError("cannot close", temp, err);
    }
    if (RenameOver(temp, target) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return SystemError("cannot rename over", target, err);
    }
    if (durable) {
        SyncFolderOf(target);
    } else {
        Landed(target);
    }
    return {};
}

Status WriteWhole(const std::string& target, std::string_view bytes, bool durable) {
    bool given = false;
    return WriteImpl(
        target,
        [&](std::string_view& piece) {
            if (given) return false;
            piece = bytes;
            given = true;
            return true;
        },
        durable);
}

}  // namespace

std::string AtomicFile::TempPathFor(const std::string& target) {
    return target + std::string(kTempMark) + std::to_string(::getpid()) + "-" + std::to_string(++g_counter);
}

bool AtomicFile::IsTempName(std::string_view fileName) {
    return fileName.find(kTempMark) != std::string_view::npos;
}

Status AtomicFile::Write(const std::string& target, std::string_view bytes) { return WriteWhole(target, bytes, false); }

Status AtomicFile::WriteDurable(const std::string& target, std::string_view bytes) {
    return WriteWhole(target, bytes, true);
}

Status AtomicFile::WriteDurablePieces(const std::string& target, const std::function<bool(std::string&)>& fill) {
    std::string buffer;
    bool more = true;
    return WriteImpl(
        target,
        [&](std::string_view& piece) {
            if (!more) return false;
            buffer.clear();
            more = fill(buffer);
            piece = buffer;
            return true;
        },
        true);
}

int AtomicFile::WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

void AtomicFile::AddWritten(const std::string& target) { Landed(target); }

Status AtomicFile::Commit(const std::string& tempPath, const std::string& target) {
    TRY(EnsureParent(target));
    if (RenameOver(tempPath, target) != 0) return SystemError("cannot rename over", target, errno);
    Landed(target);
    return {};
}

namespace {

void FlushPaths(const std::vector<std::string>& pending) {
    if (pending.empty()) return;
    // Per file system: a few files are flushed one by one; a large batch (an update of
    // thousands of files) gets one barrier for the whole file system instead, because every
    // fsync of its own costs a journal commit and a batch of them costs far more than one
    // syncfs. The batch's folders (their renames) are covered by that barrier as well.
    constexpr size_t kOneBarrierFrom = 64;
    std::unordered_map<dev_t, std::vector<size_t>> byDevice;
    std::unordered_map<dev_t, std::string> folderOf;
    for (size_t i = 0; i < pending.size(); ++i) {
        struct stat st {};
        if (::stat(pending[i].c_str(), &st) != 0) continue;
        byDevice[st.st_dev].push_back(i);
        folderOf.emplace(st.st_dev, fs::path(pending[i]).parent_path().string());
    }
    for (const auto& [device, files] : byDevice) {
        if (files.size() >= kOneBarrierFrom) {
            const std::string& folder = folderOf[device];
            int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd >= 0) {
                const bool synced = ::syncfs(fd) == 0;
                ::close(fd);
                if (synced) continue;
            }
        }
        std::unordered_set<std::string> folders;
        // In batches: first every file's write-back is started, then each is waited for, so the
        // disk sees one stream of writes instead of one round trip per file.
        constexpr size_t kBatch = 256;
        for (size_t at = 0; at < files.size(); at += kBatch) {
            std::vector<int> fds;
            for (size_t k = at; k < std::min(files.size(), at + kBatch); ++k) {
                const std::string& path = pending[files[k]];
                folders.insert(fs::path(path).parent_path().string());
                int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
    }
}

}  // namespace

void AtomicFile::SyncWritten() {
    Background().Wait();
    auto& pending = Pending();
    FlushPaths(pending);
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
