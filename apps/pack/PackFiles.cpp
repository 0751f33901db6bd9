/*
 * Copies files while hashing them in a single read, spreads numbered tasks over threads, and
 * replaces a file as a whole. The copy reports failures through its result, so it can run as a
 * task on the pool.
 */
#include "PackFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>
#include <vector>

#include "util/AtomicFile.h"
#include "util/Md5.h"

namespace Tovela::Pack {

namespace fs = std::filesystem;

Result<std::string> CopyAndHash(const std::string& from, const std::string& to,
                                const std::function<void(uint64_t)>& advance) {
    std::error_code ec;
    fs::create_directories(fs::path(to).parent_path(), ec);
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Result<std::string>::Fail(from + ": cannot be read: " + std::strerror(errno));
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        std::string why = to + ": cannot be written: " + std::strerror(errno);
        ::close(in);
        return Result<std::string>::Fail(why);
    }
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    // One 1 MiB buffer per thread, kept between calls, so parallel copies never share a block.
    thread_local std::vector<char> block(1 << 20);
    Md5 md5;
    std::string failure;
    while (failure.empty()) {
        ssize_t n = ::read(in, block.data(), block.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            failure = from + ": cannot be read: " + std::strerror(errno);
            break;
        }
        if (n == 0) break;
        md5.Update(block.data(), static_cast<size_t>(n));
        // write may take fewer bytes than asked, so the loop goes on from where it stopped until
        // the whole block is out.
        for (ssize_t written = 0; written < n;) {
            ssize_t w = ::write(out, block.data() + written, static_cast<size_t>(n - written));
            if (w < 0 && errno == EINTR) continue;
            if (w < 0) {
                failure = to + ": cannot be written: " + std::strerror(errno);
                break;
            }
            written += w;
        }
        if (advance) advance(static_cast<uint64_t>(n));
    }
    ::close(in);
    // close can be the first call to report a failed write, so it counts too, but an earlier
    // failure keeps its message.
    if (::close(out) != 0 && failure.empty()) failure = to + ": cannot be written: " + std::strerror(errno);
    if (!failure.empty()) return Result<std::string>::Fail(failure);
    return md5.Finish();
}

void RunParallel(size_t count, int jobs, const std::function<void(size_t)>& task) {
    size_t threads = jobs > 0 ? static_cast<size_t>(jobs) : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than tasks: 8 jobs for 3 tasks give 3 threads, two in the pool and the
    // caller.
    threads = std::min(threads, std::max<size_t>(count, 1));
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // The atomic counter hands out each index once. A task must not throw, since an exception
        // leaving a pool thread ends the program.
        for (size_t i = next++; i < count; i = next++) task(i);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();
}

Status WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (Status written = AtomicFile::Write(path, bytes); !written) return Failure{path + ": " + written.error()};
    return {};
}

}  // namespace Tovela::Pack
