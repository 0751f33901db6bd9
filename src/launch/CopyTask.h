// Copies one shipped file from the package data directory into the writable data directory,
// crash-safely and, when the shipped manifest lists the file, only if it matches its record.
// The shipped manifest itself is not written here: the first-start copy writes it last, once
// it knows which files arrived, so it never names a file that is not in place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "launch/PathAndName.h"
#include "platform/engine/Task.h"

namespace Tovela {

class VersionInfo;

class CopyTask {
public:
    struct Outcome {
        bool stored = false;        // the file is in place (and matched its record, if any)
        bool isManifest = false;    // the entry was "versions.csv": its text is in `manifest`
        std::string manifest;
    };

    // `index` and `count` say where in the list the file stands. Reads the package through web
    // requests unless it is a plain folder (then it is `CopyLocal`, done in the first frame).
    static Engine::Task CopyFile(PathAndName config, int index, int count, std::shared_ptr<VersionInfo> shipped,
                                 std::shared_ptr<Outcome> outcome);
    // One file of a package that is a plain folder, at once and without a frame: read in blocks,
    // each block hashed and written, kept only when it matches its record. With `inPlace` a file
    // whose target is free is written straight there (the caller makes sure no manifest names
    // it meanwhile, and that nothing reads it before the manifest does); otherwise, and for a
    // file that replaces another, it goes through a temporary file renamed over the target.
    // `bytes` (when given) grows by the bytes read.
    static Outcome CopyLocal(const PathAndName& config, VersionInfo* shipped, bool inPlace,
                             uint64_t* bytes = nullptr);
    // True when the package data directory is a plain folder (every platform but Android, whose
    // package is read through web requests): files are then copied straight from it.
    static bool PackageIsLocalFolder();
    // Creates the folder when it is missing; false (with an error line) when it cannot.
    static bool MakeSureFolderExists(const std::string& folderPath);
};

}  // namespace Tovela
