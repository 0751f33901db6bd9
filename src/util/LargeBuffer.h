// Memory of buffers of many megabytes (a manifest's text).
#pragma once

#include <string>

namespace Tovela {

class LargeBuffer {
public:
    // Hands the unused capacity of `s` (past its size) back to the system, page by page, when
    // it is large; the string keeps its allocation and never reads those bytes before writing
    // them again. For a text that was compacted in place: a copy to a fitting buffer would hold
    // both at once.
    static void ReleaseTail(std::string& s);
};

}  // namespace Tovela
