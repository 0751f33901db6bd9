// File steps shared by the build and the publish: copying while hashing, and a small pool of
// worker threads for independent pieces of work.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "util/Result.h"

namespace Tovela::Pack {

// Copies `from` to `to` (creating folders) and answers the MD5 of the bytes copied, reading the
// file once. `advance` is told the bytes of each block as they go.
Result<std::string> CopyAndHash(const std::string& from, const std::string& to,
                                const std::function<void(uint64_t)>& advance = nullptr);

// Runs task(0) ... task(count - 1) on `jobs` threads (the machine's cores when 0).
void RunParallel(size_t count, int jobs, const std::function<void(size_t)>& task);

// Writes text to a temporary file beside `path` and renames it over `path`.
Status WriteFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace Tovela::Pack
