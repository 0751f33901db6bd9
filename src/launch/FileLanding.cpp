#include "launch/FileLanding.h"

#include "launch/LaunchSettings.h"
#include "platform/web/WebRequest.h"
#include "util/AtomicFile.h"
#include "util/FileDigest.h"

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

}  // namespace

FileLanding::FileLanding(std::string target, uint64_t expectedSize) : target_(std::move(target)) {
    stream_ = expectedSize >= LaunchSettings::Get().streamToFileFrom;
}

FileLanding::~FileLanding() {
    if (!streamTemp_.empty()) AtomicFile::Remove(streamTemp_);
}

void FileLanding::Prepare(Engine::WebRequest& request) {
    if (!stream_) return;
    if (!streamTemp_.empty()) AtomicFile::Remove(streamTemp_);
    streamTemp_ = AtomicFile::TempPathFor(target_);
    request.SetDownloadFile(streamTemp_);
}

FileLanding::Result FileLanding::Land(Engine::WebRequest& request, const VersionFileInfo* record, std::string* detail) {
    if (!stream_) {
        auto data = request.TakeData();
        return LandBytes(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), record, detail);
    }
    uint64_t size = 0;
    auto md5 = FileDigest::Md5OfFile(streamTemp_, &size);
    if (!md5) {
        if (detail) *detail = "cannot read back " + streamTemp_;
        AtomicFile::Remove(streamTemp_);
        streamTemp_.clear();
        return Result::WriteFailed;
    }
    if (record && !Matches(size, *md5, *record, detail)) {
        AtomicFile::Remove(streamTemp_);
        streamTemp_.clear();
        return Result::Mismatch;
    }
    if (Status committed = AtomicFile::Commit(streamTemp_, target_); !committed) {
        if (detail) *detail = committed.error();
        AtomicFile::Remove(streamTemp_);
        streamTemp_.clear();
        return Result::WriteFailed;
    }
    streamTemp_.clear();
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
