#include "launch/FileLanding.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

#include "launch/LaunchSettings.h"
#include "platform/web/WebRequest.h"
#include "util/AtomicFile.h"

namespace Tovela {

namespace {

bool Matches(uint64_t size, const std::string& md5, const VersionFileInfo& record, std::string* detail) {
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

FileLanding::FileLanding(std::string target, uint64_t expectedSize)
    : target_(std::move(target)), expectedSize_(expectedSize) {}

FileLanding::~FileLanding() { Drop(); }

void FileLanding::Drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) AtomicFile::Remove(temp_);
    temp_.clear();
    kept_ = 0;
    validator_.clear();
    md5_.Reset();
}

void FileLanding::Prepare(Engine::WebRequest& request) {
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
    md5_.Reset();
    if (fd_ >= 0) {
        if (::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0) return true;
        writeError_ = temp_ + ": " + std::strerror(errno);
        diskRefused_ = true;
        Drop();
        return false;
    }
    if (temp_.empty()) {
        std::error_code ec;
        auto parent = std::filesystem::path(target_).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent, ec);
        temp_ = AtomicFile::TempPathFor(target_);
    }
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ >= 0) return true;
    writeError_ = temp_ + ": " + std::strerror(errno);
    diskRefused_ = true;
    temp_.clear();
    return false;
}

bool FileLanding::Append(std::string_view piece) {
    size_t done = 0;
    while (done < piece.size()) {
        ssize_t n = ::write(fd_, piece.data() + done, piece.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            writeError_ = temp_ + ": " + std::strerror(n < 0 ? errno : EIO);
            diskRefused_ = true;
            // Part of the piece may be on disk and not in the digest: nothing kept can be trusted.
            Drop();
            return false;
        }
        done += static_cast<size_t>(n);
    }
    md5_.Add(piece);
    kept_ += piece.size();
    return true;
}

FileLanding::Result FileLanding::Land(Engine::WebRequest& request, const VersionFileInfo* record, std::string* detail) {
    if (!prepared_) {
        auto data = request.TakeData();
        return LandBytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), record, detail);
    }
    // A complete answer without a body is an empty file.
    if (!answered_ && (request.responseCode() == 206 || !Restart())) {
        Drop();
        if (detail) *detail = writeError_.empty() ? "an empty partial answer" : writeError_;
        return request.responseCode() == 206 ? Result::Mismatch : Result::WriteFailed;
    }
    const uint64_t size = kept_;
    const std::string md5 = md5_.Hex();
    if (record && !Matches(size, md5, *record, detail)) {
        Drop();
        return Result::Mismatch;
    }
    const int fd = fd_;
    fd_ = -1;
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
    kept_ = 0;
    validator_.clear();
    md5_.Reset();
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
