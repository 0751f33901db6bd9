// Crash-safe file writes for the installed content. A file lands as a temporary file beside its
// target that is renamed over it, so a reader (or a restart after a kill) sees either the old
// file or the whole new one, never a half-written one.
//
// Durability is paid once per manifest rather than per file: the files landed since the last
// manifest are remembered, `SyncWritten` flushes them (and their folders) before a manifest that
// names them replaces the old one, and `WriteDurable` (for the manifest itself) flushes the file
// and its folder. A few files are flushed one by one; a large batch gets one barrier for its
// file system (syncfs), since a flush per file costs a journal commit each. While files keep
// landing, every full batch of them (512) is flushed on a helper thread, so the barrier before
// the manifest mostly waits for work already done.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "util/Result.h"

namespace Tovela {

class AtomicFile {
public:
    // A fresh temporary name beside `target`; unique within the process, and marked with the
    // process id so `SweepStale` can tell a dead process's leftovers from live ones.
    static std::string TempPathFor(const std::string& target);
    static bool IsTempName(std::string_view fileName);

    // Creates the target's folders, writes the bytes to a temporary file and renames it over
    // the target. On any failure the target is untouched and the temporary file gone.
    static Status Write(const std::string& target, std::string_view bytes);
    // As `Write`, and the data and the rename are flushed to the disk before it returns.
    static Status WriteDurable(const std::string& target, std::string_view bytes);
    // As `WriteDurable`, for bytes made piece by piece (a large file need not be held whole):
    // `fill` appends the next piece to its emptied buffer and answers whether another follows.
    // Write-back starts piece by piece, so the flush at the end mostly waits for the last one.
    static Status WriteDurablePieces(const std::string& target, const std::function<bool(std::string&)>& fill);
    // Writes all of `bytes` to `fd`, going on after interrupted and short writes. 0, or the
    // failure's errno (EIO for a write that took nothing); part of the bytes may be written then.
    static int WriteAll(int fd, std::string_view bytes);
    // Renames a finished temporary file over its target (creating the target's folders).
    static Status Commit(const std::string& tempPath, const std::string& target);

    // Counts a file written straight at its target (no temporary file) among those the next
    // `SyncWritten` flushes. Only for a file that no manifest names while it is being written.
    static void AddWritten(const std::string& target);

    // Flushes every file landed by `Write`, `Commit` or `AddWritten` since the last call, and
    // their folders:
    // one by one for a few, with one syncfs per file system for a batch of 64 or more.
    static void SyncWritten();
    static size_t PendingSyncCount();
    // Removes temporary files below `root` left by processes that are gone; returns how many.
    static int SweepStale(const std::string& root);
    static void Remove(const std::string& path);
};

}  // namespace Tovela
