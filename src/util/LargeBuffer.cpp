/*
 * Gives the whole pages inside a string's spare capacity back to Linux; elsewhere the call does
 * nothing.
 */
#include "util/LargeBuffer.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace Tovela {

namespace {

#if defined(__linux__)
uintptr_t PageSize() {
    static const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    return page;
}
#endif

}  // namespace

void LargeBuffer::ReleaseTail(std::string& s) {
#if defined(__linux__)
    const uintptr_t page = PageSize();
    if (s.capacity() - s.size() < 64 * page) return;
    const auto begin = reinterpret_cast<uintptr_t>(s.data());
    // The terminating zero after the size stays.
    const uintptr_t from = (begin + s.size() + 1 + page - 1) / page * page;
    // Rounded down, as `from` is rounded up, so pages shared with other data stay: with 4096-byte
    // pages, `begin` on a page boundary and size 5000, release starts at offset 8192.
    const uintptr_t to = (begin + s.capacity()) / page * page;
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)s;
#endif
}

}  // namespace Tovela
