// The one gate through which a name from outside (a manifest record's path, a shipped file
// list entry, a script's file name) becomes a file path under the writable data directory.
//
// A name is refused when it is empty, absolute, holds a ".." segment, a backslash or a NUL, or
// when it resolves outside the root once symbolic links inside the root are followed. Refused
// names are never written; the caller logs the reason and counts the file as failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace Tovela {

class ContentPath {
public:
    // The full path of `relative` under `root`; a refusal says why.
    static Result<std::string> Resolve(const std::string& root, std::string_view relative);
    // The text checks alone, without touching the file system.
    static Status IsSafeName(std::string_view relative);
};

}  // namespace Tovela
