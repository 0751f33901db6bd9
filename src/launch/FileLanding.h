// How a fetched file lands under the writable data directory: large bodies stream to a
// temporary file beside the target, every body is checked against its manifest record (size
// and MD5) when there is one, and only then is it renamed over the target. A crash at any
// moment therefore leaves the old file or the whole verified new one.
//
// Used by every path that stores a file (launch-time update, game downloads, single files for
// scripts and resource loaders, the first-start copy).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launch/VersionFileInfo.h"

namespace Engine {
class WebRequest;
}

namespace Tovela {

class FileLanding {
public:
    enum class Result {
        Stored,       // the target now holds the verified bytes
        Mismatch,     // size or digest differ from the record; nothing stored
        WriteFailed,  // the disk refused; nothing stored
    };

    // `target` is a path already checked by ContentPath. A body expected to be large streams
    // to a temporary file instead of memory.
    FileLanding(std::string target, uint64_t expectedSize);
    ~FileLanding();
    FileLanding(const FileLanding&) = delete;
    FileLanding& operator=(const FileLanding&) = delete;

    // Call before sending the request.
    void Prepare(Engine::WebRequest& request);
    // Call when the request succeeded. `record` null: stored without a check.
    Result Land(Engine::WebRequest& request, const VersionFileInfo* record, std::string* detail);
    // Stores bytes already in memory under the same rules.
    Result LandBytes(std::string_view bytes, const VersionFileInfo* record, std::string* detail);

    const std::string& target() const { return target_; }
    uint64_t landedSize() const { return landedSize_; }

private:
    std::string target_;
    std::string streamTemp_;  // set when the body streams to disk
    bool stream_ = false;
    uint64_t landedSize_ = 0;
};

}  // namespace Tovela
