// Crash-safe file writes for the installed content. A file lands as a temporary file beside its
// target that is renamed over it, so a reader (or a restart after a kill) sees either the old
// file or the whole new one, never a half-written one.
//
// Durability is paid once per manifest rather than per file: `SyncAll` makes everything written
// so far durable before a manifest that names those files replaces the old one, and
// `WriteDurable` (for the manifest itself) flushes the file and its folder.
#pragma once

#include <string>
#include <string_view>

namespace Tovela {

class AtomicFile {
public:
    // A fresh temporary name beside `target`; unique within the process, and marked with the
    // process id so `SweepStale` can tell a dead process's leftovers from live ones.
    static std::string TempPathFor(const std::string& target);
    static bool IsTempName(std::string_view fileName);

    // Creates the target's folders, writes the bytes to a temporary file and renames it over
    // the target. False with the reason in `error` on any failure; the target is then untouched.
    [[nodiscard]] static bool Write(const std::string& target, std::string_view bytes, std::string* error = nullptr);
    // As `Write`, and the data and the rename are flushed to the disk before it returns.
    [[nodiscard]] static bool WriteDurable(const std::string& target, std::string_view bytes,
                                           std::string* error = nullptr);
    // Renames a finished temporary file over its target (creating the target's folders).
    [[nodiscard]] static bool Commit(const std::string& tempPath, const std::string& target,
                                     std::string* error = nullptr);

    // Flushes every file of the file system that holds `path`.
    static void SyncAll(const std::string& path);
    // Removes temporary files below `root` left by processes that are gone; returns how many.
    static int SweepStale(const std::string& root);
    static void Remove(const std::string& path);
};

}  // namespace Tovela
