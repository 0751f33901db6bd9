/*
 * Keeps one inotify watch per folder and turns the kernel's events into a set of changed relative
 * paths. Start adds the watches through AddTree, Drain reads the queued events and extends the
 * watches to new folders, and Poll hands the set out once it has been quiet long enough. Wait only
 * sleeps until events are queued; reading them is left to Poll.
 */
#include "SourceWatcher.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace Tovela::Player {

namespace fs = std::filesystem;

namespace {

// Content changes only: reading a file (as every build and the loose-scripts loader do) updates
// its access time, which inotify reports as a metadata change.
constexpr uint32_t kMask = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_ONLYDIR;

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// An empty name is an event without a file in it, so there is no path to report.
bool IsScratch(const std::string& name) {
    return name.empty() || name[0] == '.' || name[0] == '#' || EndsWith(name, "~") || EndsWith(name, ".swp") ||
           EndsWith(name, ".swx") || EndsWith(name, ".tmp") || name == "4913";
}

}  // namespace

SourceWatcher::~SourceWatcher() {
    if (fd_ >= 0) ::close(fd_);
}

Status SourceWatcher::Start(const std::string& root) {
    // Non-blocking mode lets Drain read until the queue is empty without hanging.
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return Status::Fail(std::string("cannot watch for changes: ") + std::strerror(errno));
    root_ = root;
    AddTree("");
    // dirs_ is still empty here only if the root itself could not be watched; a subfolder that
    // fails is skipped.
    if (dirs_.empty()) return Status::Fail("cannot watch " + root + " for changes: " + std::strerror(errno));
    return {};
}

void SourceWatcher::AddTree(const std::string& rel) {
    std::string dir = rel.empty() ? root_ : root_ + "/" + rel;
    // The watch is set before the listing, so a subfolder made in between is still noticed by one
    // or the other. Adding a folder twice returns the same descriptor and only rewrites its entry.
    int wd = ::inotify_add_watch(fd_, dir.c_str(), kMask);
    if (wd < 0) return;
    dirs_[wd] = rel;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        // Symbolic links are not followed, so a link back up the tree cannot make this recursion
        // endless.
        if (it->is_directory(ec) && !it->is_symlink(ec)) AddTree(rel.empty() ? name : rel + "/" + name);
    }
}

void SourceWatcher::Drain() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return;  // EAGAIN: nothing more queued
        for (char* p = buffer; p < buffer + n;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            // Records vary in size: the fixed part is followed by e->len bytes of padded name,
            // which may be none.
            p += sizeof(inotify_event) + e->len;
            auto dir = dirs_.find(e->wd);
            if (dir == dirs_.end()) continue;
            // The kernel has removed this watch, as it does when the folder is deleted, so its
            // descriptor no longer stands for a path.
            if (e->mask & IN_IGNORED) {
                dirs_.erase(dir);
                continue;
            }
            std::string name = e->len ? std::string(e->name) : std::string();
            if (IsScratch(name)) continue;
            std::string rel = dir->second.empty() ? name : dir->second + "/" + name;
            // An inotify watch does not reach into subfolders, so a new one needs watches of its
            // own.
            if ((e->mask & IN_ISDIR) && (e->mask & (IN_CREATE | IN_MOVED_TO))) AddTree(rel);
            pending_.insert(rel);
            last_ = std::chrono::steady_clock::now();
        }
    }
}

std::vector<std::string> SourceWatcher::Poll(std::chrono::milliseconds settle) {
    if (fd_ < 0) return {};
    Drain();
    // Each new change restarts the wait. With 60 ms, changes seen at 0 and 40 ms are answered
    // together from 100 ms on.
    if (pending_.empty() || std::chrono::steady_clock::now() - last_ < settle) return {};
    std::vector<std::string> changed(pending_.begin(), pending_.end());
    pending_.clear();
    return changed;
}

void SourceWatcher::Wait(std::chrono::milliseconds timeout) const {
    if (fd_ < 0) return;
    pollfd p{fd_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(timeout.count()));
}

}  // namespace Tovela::Player
