// One file of a version manifest: where it lies under the content root, its digest and size as
// the content build computed them, and the content version whose server folder holds it.
//
// A manifest keeps its records compactly; these objects are what leaves it (a comparison's
// queue, a lookup's answer). They are copies: a later merge into the manifest does not change
// one handed out before it.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace Tovela {

class VersionFileInfo {
public:
    VersionFileInfo() = default;
    VersionFileInfo(std::string path_, std::string md5_, uint64_t size_, std::string version_)
        : path(std::move(path_)), md5(std::move(md5_)), size(size_), version(std::move(version_)) {}

    // Replaces what a new download of the same file changes; the version folder stays.
    void Reset(const std::string& md5_, uint64_t size_) {
        md5 = md5_;
        size = size_;
    }

    std::string path;     // relative to the content root, "/" separators; the record's key
    std::string md5;      // as the content build wrote it; compared as an exact string
    uint64_t size = 0;    // bytes
    std::string version;  // content version whose server folder holds the file; may be empty
};

using VersionFileInfoPtr = std::shared_ptr<VersionFileInfo>;
using VersionFileQueue = std::deque<VersionFileInfoPtr>;
// "None" for a queue is a null pointer: comparisons answer none rather than an empty queue.
using VersionFileQueuePtr = std::shared_ptr<VersionFileQueue>;

}  // namespace Tovela
