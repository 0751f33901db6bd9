// How a fetched file lands under the writable data directory: the body streams to a temporary
// file beside the target while its MD5 is taken piece by piece (no second read), it is checked
// against its manifest record (size and MD5) when there is one, and only then is it renamed over
// the target. A crash at any moment therefore leaves the old file or the whole verified new one.
//
// One landing serves every attempt at one file. When an attempt at a large file breaks, the bytes
// it kept stay in the temporary file, and the next attempt asks only for the rest: `Range` from
// the first missing byte, with `If-Range` carrying the validator (strong ETag, else
// Last-Modified) of the answer that began the file. Only a 206 whose `Content-Range` starts at
// that byte (and names the file's size) and whose validator, when it carries one, is the same is
// appended; a 200 starts the file over, and any other partial answer is refused so the next
// attempt asks for the whole file. The size and MD5 check of the whole file is unchanged, so a
// resume can never install wrong bytes: a mismatch drops everything kept.
//
// Used by every path that stores a file (launch-time update, game downloads, single files for
// scripts and resource loaders, the first-start copy).
//
// With `writeOnWorker`, the file work of a streamed body (creating the temporary file, writing
// the pieces, taking their MD5) runs on a small pool of writer threads, one file's work in order,
// so the frame that pumps the transfers only copies each piece into the file's queue. The pieces
// waiting across all files are capped (a few MiB); a frame that would pass the cap waits for the
// writers. The landing's own calls stay on the main thread and keep their meaning: `Land`,
// `Prepare`, `Forget` and `diskRefused` first wait until the file's queued work is done (by the
// time a transfer has ended, that is its last few pieces). A write the disk refuses shows at the
// file's next piece (the transfer is ended) or at `Land` (WriteFailed). Large files have their written pages handed to
// the disk as they stream, so the durability barrier before the manifest finds little to wait
// for.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launch/VersionFileInfo.h"
#include "util/FileDigest.h"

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

    // `target` is a path already checked by ContentPath; `expectedSize` is the record's size
    // (0 when unknown), which decides whether a broken transfer may resume.
    FileLanding(std::string target, uint64_t expectedSize, bool writeOnWorker = false);
    ~FileLanding();
    FileLanding(const FileLanding&) = delete;
    FileLanding& operator=(const FileLanding&) = delete;

    // Whether a file of `size` bytes and digest `md5` is the one `record` names; if not, and
    // `detail` is given, it says which differs ("size 3 instead of 4", "MD5 … instead of …").
    static bool Matches(uint64_t size, const std::string& md5, const VersionFileInfo& record, std::string* detail);

    // Call before sending each attempt's request; the landing must outlive the request.
    void Prepare(Engine::WebRequest& request);
    // Call when the request succeeded. `record` null: stored without a check.
    Result Land(Engine::WebRequest& request, const VersionFileInfo* record, std::string* detail);
    // Stores bytes already in memory under the same rules.
    Result LandBytes(std::string_view bytes, const VersionFileInfo* record, std::string* detail);

    const std::string& target() const { return target_; }
    uint64_t landedSize() const { return landedSize_; }
    // Bytes of the file kept so far (what a resume would not ask for again).
    uint64_t keptBytes() const { return kept_; }
    // The first byte the latest attempt asked for: 0 for the whole file.
    uint64_t askedFrom() const { return askedFrom_; }
    // Body bytes received over every attempt (for the tests of resuming and the bench).
    uint64_t receivedBytes() const { return received_; }
    // The latest attempt failed because the temporary file could not be written (not because of
    // the network); `writeError` says why. Waits for the file's queued work first.
    bool diskRefused();
    const std::string& writeError() const { return writeError_; }
    // Drops what was kept: the next attempt asks for the whole file.
    void Forget() { Drop(); }

    // The file work of one landing, run in order on the calling thread or on a writer thread.
    struct Lane;

private:
    bool OnPiece(Engine::WebRequest& request, std::string_view piece, bool answerStart);
    bool StartAnswer(Engine::WebRequest& request);
    bool Restart();
    bool Append(std::string_view piece);
    // Waits for the queued file work; a write it failed becomes this landing's disk refusal and
    // drops what was kept. False after such a failure.
    bool Settle();
    void Drop();

    std::string target_;
    uint64_t expectedSize_ = 0;
    std::string temp_;   // the temporary file, once a body has begun
    bool opened_ = false;  // the temporary file has been asked for (it is open unless a write failed)
    bool onWorker_ = false;
    std::shared_ptr<Lane> lane_;
    std::string validator_;  // of the answer that began the kept bytes; empty: cannot resume
    uint64_t kept_ = 0;
    uint64_t askedFrom_ = 0;
    uint64_t received_ = 0;
    bool prepared_ = false;
    bool answered_ = false;  // the current attempt's body has begun
    bool diskRefused_ = false;
    std::string writeError_;
    uint64_t landedSize_ = 0;
};

}  // namespace Tovela
