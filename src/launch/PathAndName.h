// One entry of the shipped file list "FileInfos.txt": the file's folder and its path, both
// relative to the content root. The list's order is the first-start copy's order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "util/Result.h"

namespace Tovela {

struct PathAndName {
    std::string path;      // folder of the file; may be empty
    std::string pathName;  // the file itself

    // A JSON array of {"path": string, "pathName": string};
    // anything else is a failure.
    static Result<std::vector<PathAndName>> ParseList(std::string_view text);
};

}  // namespace Tovela
