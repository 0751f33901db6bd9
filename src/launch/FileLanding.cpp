#include "launch/FileLanding.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "launch/LaunchSettings.h"
#include "platform/web/WebRequest.h"
#include "util/AtomicFile.h"

namespace Tovela {

bool FileLanding::Matches(uint64_t size, const std::string& md5, const VersionFileInfo& record, std::string* detail) {
    if (size != record.size) {
        if (detail) *detail = "size " + std::to_string(size) + " instead of " + std::to_string(record.size);
        return false;
    }
    if (!FileDigest::SameDigest(md5, record.md5)) {
        if (detail) *detail = "MD5 " + md5 + " instead of " + record.md5;
        return false;
    }
    return true;
}

namespace {

// The validator an If-Range may carry: a strong ETag, else Last-Modified; empty when the answer
// has neither (such a file cannot resume).
std::string ValidatorOf(const Engine::WebRequest& request) {
    std::string etag = request.GetResponseHeader("ETag");
    if (!etag.empty() && etag.rfind("W/", 0) != 0) return etag;
    return request.GetResponseHeader("Last-Modified");
}

bool ParseNumber(std::string_view text, uint64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*").
bool ParseContentRange(std::string_view text, uint64_t& first, uint64_t& last, std::string_view& total) {
    constexpr std::string_view unit = "bytes ";
    if (text.substr(0, unit.size()) != unit) return false;
    text.remove_prefix(unit.size());
    size_t dash = text.find('-'), slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) return false;
    total = text.substr(slash + 1);
    return ParseNumber(text.substr(0, dash), first) && ParseNumber(text.substr(dash + 1, slash - dash - 1), last) &&
           first <= last;
}

}  // namespace

// ---------------------------------------------------------------- the file work

namespace {

// A large file's written pages are handed to the disk every this many bytes.
constexpr uint64_t kHandOverStep = 1u << 20;

// One piece of a body on its way to the writers, in a block of its own: the header, then the
// bytes. Both strands of the file take it; the block goes back to the spares when the slower of
// them is done with it.
struct Piece {
    std::atomic<int> users{2};
    size_t size = 0;
    int kind = 0;  // the block size's index in Blocks
    char* data() { return reinterpret_cast<char*>(this + 1); }
    std::string_view bytes() { return {data(), size}; }
};

// The blocks of the pieces, in two sizes: what the transfer layer hands over at once (64 KiB) and
// a small one for the bodies of small files, so 2,000 small files in flight do not take the large
// blocks the streaming files need. Of each size only so many are out at once (a frame that would
// take more waits for the writers), and they are reused rather than freed, so a large update
// neither grows the process nor scatters its heap; the spares are given back once none is out.
class Blocks {
public:
    static constexpr size_t kLargeRoom = 64u << 10;

    static Blocks& Get() {
        static Blocks* instance = new Blocks();
        return *instance;
    }

    // A block for up to `size` bytes (at most kLargeRoom); waits while every block of its size is out.
    Piece* Take(size_t size) {
        const int kind = size <= kSizes[0].room ? 0 : 1;
        Size& s = sizes_[kind];
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return s.out < kSizes[kind].most; });
        ++s.out;
        void* block = nullptr;
        if (s.spare.empty()) {
            block = ::operator new(sizeof(Piece) + kSizes[kind].room);
        } else {
            block = s.spare.back();
            s.spare.pop_back();
        }
        auto* piece = new (block) Piece();
        piece->kind = kind;
        return piece;
    }

    void Release(Piece* piece) {
        if (piece->users.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
        Size& s = sizes_[piece->kind];
        piece->~Piece();
        std::lock_guard lock(mutex_);
        s.spare.push_back(piece);
        --s.out;
        room_.notify_all();
    }

    void GiveBackSpares() {
        std::vector<void*> spare;
        {
            std::lock_guard lock(mutex_);
            for (Size& s : sizes_) {
                if (s.out > 0) return;
            }
            for (Size& s : sizes_) {
                spare.insert(spare.end(), s.spare.begin(), s.spare.end());
                s.spare.clear();
            }
        }
        for (void* block : spare) ::operator delete(block);
    }

private:
    struct Kind {
        size_t room;
        size_t most;
    };
    // 2 MiB of small blocks and 4 MiB of large ones: the writers stay busy between two frames.
    static constexpr Kind kSizes[2] = {{8u << 10, 256}, {kLargeRoom, 64}};
    struct Size {
        std::vector<void*> spare;
        size_t out = 0;
    };

    std::mutex mutex_;
    std::condition_variable room_;
    Size sizes_[2];
};

}  // namespace

// The file work of one landing runs as two strands, each in order: the disk strand creates,
// truncates and writes the temporary file; the digest strand takes the MD5 of the same pieces.
// A large file's digest and writes thus run side by side (a small file's digest goes on its disk
// strand, after each write). Whoever runs a strand's work owns its state
// meanwhile (`fd`, `written`, `handedOver`, `error` for the disk; `md5` for the digest); the main
// thread reads it only once both strands are settled (each strand's mutex orders the two).
struct FileLanding::Lane {
    struct Op {
        enum class Kind { Open, Truncate, Write, DigestReset, DigestAdd } kind = Kind::Truncate;
        Piece* piece = nullptr;  // for Write and DigestAdd; released once done
        std::string path;        // for Open
    };
    struct Strand {
        std::mutex mutex;
        std::condition_variable settled;
        // Taken from `next` on; emptied (and its memory given back) whenever the strand settles,
        // since every file of an update keeps its landing until the update's end.
        std::vector<Op> ops;
        size_t next = 0;
        bool scheduled = false;  // queued for a writer or being run by one
    };

    void Execute(const Op& op) {
        switch (op.kind) {
            case Op::Kind::Open: Open(op.path); break;
            case Op::Kind::Truncate: Truncate(); break;
            case Op::Kind::Write: Write(op.piece->bytes()); break;
            case Op::Kind::DigestReset: md5.Reset(); break;
            case Op::Kind::DigestAdd: md5.Add(op.piece->bytes()); break;
        }
        if (op.piece) Blocks::Get().Release(op.piece);
    }

    void Open(const std::string& path) {
        written = handedOver = 0;
        if (fd >= 0) ::close(fd);
        temp = path;
        std::error_code ec;
        auto parent = std::filesystem::path(path).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) Fail(errno);
    }

    void Truncate() {
        written = handedOver = 0;
        if (failed.load(std::memory_order_relaxed)) return;
        if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) Fail(errno);
    }

    void Write(std::string_view piece) {
        if (failed.load(std::memory_order_relaxed)) return;
        if (const int err = AtomicFile::WriteAll(fd, piece); err != 0) {
            // Part of the piece may be on disk: nothing kept can be trusted.
            Fail(err);
            return;
        }
        written += piece.size();
        // A large file's pages go to the disk while the rest streams in, so the barrier before
        // the manifest does not find the whole file still to write. Only a hint: the barrier
        // stays what makes it durable.
        if (written - handedOver >= kHandOverStep) {
            ::sync_file_range(fd, static_cast<off_t>(handedOver), static_cast<off_t>(written - handedOver),
                              SYNC_FILE_RANGE_WRITE);
            handedOver = written;
        }
    }

    void Fail(int err) {
        error = temp + ": " + std::strerror(err);
        failed.store(true, std::memory_order_release);
    }

    // Back to no file and no bytes; the main thread calls it only while both strands are settled.
    void Clear() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        written = handedOver = 0;
        md5.Reset();
        error.clear();
        failed.store(false, std::memory_order_relaxed);
    }

    Strand disk, digest;
    std::string temp;
    int fd = -1;
    uint64_t written = 0;
    uint64_t handedOver = 0;
    std::string error;
    std::atomic<bool> failed{false};
    FileDigest::Md5Stream md5;
};

namespace {

// The writer threads shared by every landing that writes on a worker. Never destroyed, like the
// transfer layer: landings released late in the process must still find it.
class Writers {
public:
    using Lane = FileLanding::Lane;

    static Writers& Get() {
        static Writers* instance = new Writers();
        return *instance;
    }

    void Submit(const std::shared_ptr<Lane>& lane, Lane::Strand& strand, Lane::Op op) {
        bool schedule = false;
        {
            std::lock_guard lock(strand.mutex);
            strand.ops.push_back(std::move(op));
            schedule = !std::exchange(strand.scheduled, true);
        }
        if (schedule) {
            std::lock_guard lock(mutex_);
            ready_.push_back({lane, &strand});
            work_.notify_one();
        }
    }

    static void Wait(Lane::Strand& strand) {
        std::unique_lock lock(strand.mutex);
        strand.settled.wait(lock, [&] { return !strand.scheduled; });
    }

private:
    struct Ready {
        std::shared_ptr<Lane> lane;
        Lane::Strand* strand;
    };

    Writers() {
        const unsigned cores = std::thread::hardware_concurrency();
        const unsigned count = std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 4u);
        for (unsigned i = 0; i < count; ++i) {
            threads_.emplace_back([this] { Run(); });
            pthread_setname_np(threads_.back().native_handle(), "file writer");
        }
    }

    // One strand at a time per thread, its work in order. A strand that still has work after a
    // few pieces goes to the back of the line: a large file that keeps streaming must not hold a
    // writer while the small files behind it wait (each holding its blocks).
    void Run() {
        constexpr int kTurn = 4;
        for (;;) {
            Ready next;
            {
                std::unique_lock lock(mutex_);
                work_.wait(lock, [&] { return !ready_.empty(); });
                next = std::move(ready_.front());
                ready_.pop_front();
            }
            Lane::Strand& strand = *next.strand;
            for (int done = 0;; ++done) {
                Lane::Op op;
                {
                    std::lock_guard lock(strand.mutex);
                    if (strand.next == strand.ops.size()) {
                        std::vector<Lane::Op>().swap(strand.ops);
                        strand.next = 0;
                        strand.scheduled = false;
                        strand.settled.notify_all();
                        break;
                    }
                    if (done == kTurn) {
                        std::lock_guard line(mutex_);
                        ready_.push_back(std::move(next));
                        break;
                    }
                    op = std::move(strand.ops[strand.next++]);
                }
                next.lane->Execute(op);
            }
        }
    }

    std::mutex mutex_;  // the ready strands
    std::condition_variable work_;
    std::deque<Ready> ready_;
    std::vector<std::thread> threads_;
};

using Lane = FileLanding::Lane;
using Op = Lane::Op;

// Runs the work at once without a worker, else queues it on its strand.
void Dispatch(const std::shared_ptr<Lane>& lane, bool onWorker, Lane::Strand& strand, Op op) {
    if (onWorker) {
        Writers::Get().Submit(lane, strand, std::move(op));
    } else {
        lane->Execute(op);
    }
}

// Where a file's digest work goes: a strand of its own for a large file, else the disk strand (a
// small file's digest costs less than handing it to a second writer).
Lane::Strand& DigestStrandOf(Lane& lane, uint64_t expectedSize) {
    constexpr uint64_t kOwnDigestFrom = 256u << 10;
    return expectedSize >= kOwnDigestFrom ? lane.digest : lane.disk;
}

void WaitSettled(Lane& lane) {
    Writers::Wait(lane.disk);
    Writers::Wait(lane.digest);
}

}  // namespace

// ---------------------------------------------------------------- the landing

FileLanding::FileLanding(std::string target, uint64_t expectedSize, bool writeOnWorker)
    : target_(std::move(target)),
      expectedSize_(expectedSize),
      onWorker_(writeOnWorker),
      lane_(std::make_shared<Lane>()) {}

FileLanding::~FileLanding() { Drop(); }

bool FileLanding::Settle() {
    if (onWorker_) WaitSettled(*lane_);
    if (!lane_->failed.load(std::memory_order_acquire)) return true;
    diskRefused_ = true;
    writeError_ = lane_->error;
    Drop();
    return false;
}

bool FileLanding::diskRefused() {
    Settle();
    return diskRefused_;
}

void FileLanding::Drop() {
    if (onWorker_) WaitSettled(*lane_);
    lane_->Clear();
    if (!temp_.empty()) AtomicFile::Remove(temp_);
    temp_.clear();
    opened_ = false;
    kept_ = 0;
    validator_.clear();
}

void FileLanding::Prepare(Engine::WebRequest& request) {
    // What an earlier attempt kept counts only once it is on disk.
    Settle();
    prepared_ = true;
    answered_ = false;
    diskRefused_ = false;
    writeError_.clear();
    askedFrom_ = 0;
    // Only a large file is worth a resume, and only one whose first answer named a validator:
    // without it a changed file on the server could not be told from the one begun.
    const bool resumable = expectedSize_ >= LaunchSettings::Get().resumeFrom && !validator_.empty() && kept_ > 0 &&
                           kept_ < expectedSize_;
    if (resumable) {
        askedFrom_ = kept_;
        request.SetRequestHeader("Range", "bytes=" + std::to_string(kept_) + "-");
        request.SetRequestHeader("If-Range", validator_);
    }
    request.SetBodySink([this, req = &request](std::string_view piece, bool answerStart) {
        return OnPiece(*req, piece, answerStart);
    });
}

bool FileLanding::OnPiece(Engine::WebRequest& request, std::string_view piece, bool answerStart) {
    received_ += piece.size();
    if (answerStart && !StartAnswer(request)) return false;
    return Append(piece);
}

// Decides what the answer's body continues: the kept bytes (a matching 206) or nothing (a whole
// file). False refuses the answer.
bool FileLanding::StartAnswer(Engine::WebRequest& request) {
    answered_ = true;
    if (askedFrom_ == 0 || request.responseCode() != 206) {
        // The whole file (a 206 to a request for the whole file is taken as it is: the size and
        // digest check tells whether it was whole).
        if (!Restart()) return false;
        validator_ = ValidatorOf(request);
        return true;
    }
    uint64_t first = 0, last = 0;
    std::string_view total;
    const std::string range = request.GetResponseHeader("Content-Range");
    const std::string validator = ValidatorOf(request);
    uint64_t totalSize = 0;
    const bool rangeFits = ParseContentRange(range, first, last, total) && first == kept_ &&
                           (total == "*" || (ParseNumber(total, totalSize) && totalSize == expectedSize_));
    const bool sameFile = validator.empty() || validator == validator_;
    if (rangeFits && sameFile) return true;
    // The server's part is not the rest of what is kept: the next attempt asks for the whole file.
    Drop();
    writeError_ = "the partial answer (" + range + ") does not continue the file";
    return false;
}

bool FileLanding::Restart() {
    kept_ = 0;
    Op op{Op::Kind::Truncate, nullptr, {}};
    if (!opened_) {
        if (temp_.empty()) temp_ = AtomicFile::TempPathFor(target_);
        opened_ = true;
        op = {Op::Kind::Open, nullptr, temp_};
    }
    Dispatch(lane_, onWorker_, lane_->disk, std::move(op));
    Dispatch(lane_, onWorker_, DigestStrandOf(*lane_, expectedSize_), {Op::Kind::DigestReset, nullptr, {}});
    return !lane_->failed.load(std::memory_order_acquire) || Settle();
}

bool FileLanding::Append(std::string_view piece) {
    // A write the disk refused ends the transfer at the next piece.
    if (lane_->failed.load(std::memory_order_acquire)) return Settle();
    if (onWorker_) {
        for (size_t at = 0; at < piece.size(); at += Blocks::kLargeRoom) {
            // A frame that outruns the disk waits here instead of holding the download in memory.
            const size_t size = std::min(Blocks::kLargeRoom, piece.size() - at);
            Piece* copy = Blocks::Get().Take(size);
            copy->size = size;
            std::memcpy(copy->data(), piece.data() + at, copy->size);
            Writers::Get().Submit(lane_, lane_->disk, {Op::Kind::Write, copy, {}});
            Writers::Get().Submit(lane_, DigestStrandOf(*lane_, expectedSize_), {Op::Kind::DigestAdd, copy, {}});
        }
    } else {
        lane_->Write(piece);
        lane_->md5.Add(piece);
        if (lane_->failed.load(std::memory_order_relaxed)) return Settle();
    }
    kept_ += piece.size();
    return true;
}

FileLanding::Result FileLanding::Land(Engine::WebRequest& request, const VersionFileInfo* record, std::string* detail) {
    if (!prepared_) {
        auto data = request.TakeData();
        return LandBytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), record, detail);
    }
    // A complete answer without a body is an empty file.
    if (!answered_) {
        if (request.responseCode() == 206) {
            Drop();
            if (detail) *detail = writeError_.empty() ? "an empty partial answer" : writeError_;
            return Result::Mismatch;
        }
        Restart();
    }
    if (!Settle()) {
        if (detail) *detail = writeError_;
        return Result::WriteFailed;
    }
    const uint64_t size = kept_;
    const std::string md5 = lane_->md5.Hex();
    if (record && !Matches(size, md5, *record, detail)) {
        Drop();
        return Result::Mismatch;
    }
    const int fd = lane_->fd;
    lane_->fd = -1;
    if (::close(fd) != 0) {
        if (detail) *detail = temp_ + ": " + std::strerror(errno);
        Drop();
        return Result::WriteFailed;
    }
    if (Status committed = AtomicFile::Commit(temp_, target_); !committed) {
        if (detail) *detail = committed.error();
        Drop();
        return Result::WriteFailed;
    }
    temp_.clear();
    opened_ = false;
    kept_ = 0;
    validator_.clear();
    lane_->Clear();
    if (onWorker_) Blocks::Get().GiveBackSpares();
    landedSize_ = size;
    return Result::Stored;
}

FileLanding::Result FileLanding::LandBytes(std::string_view bytes, const VersionFileInfo* record, std::string* detail) {
    if (record && !Matches(bytes.size(), FileDigest::Md5(bytes), *record, detail)) return Result::Mismatch;
    if (Status written = AtomicFile::Write(target_, bytes); !written) {
        if (detail) *detail = written.error();
        return Result::WriteFailed;
    }
    landedSize_ = bytes.size();
    return Result::Stored;
}

}  // namespace Tovela
