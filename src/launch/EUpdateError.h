// Result codes of the update check, the launch-time download and the per-game downloads. The
// numbers are part of the script contract (scripts compare them as integers), so they never move.
#pragma once

#include <cstdint>

namespace Tovela {

enum class EUpdateError : int32_t {
    None = 0,                   // no error
    ReadLocalVersionError = 1,  // reserved; nothing raises it
    HttpUrlError = 2,           // version list or manifest unreachable within the retries, or every domain failed
    NetError = 3,               // a file of the update could not be fetched (the server refuses it)
    MD5Error = 4,               // a file kept arriving with the wrong size or digest
    JosonError = 5,             // a manifest that does not parse, or a fault inside the retry handling
};

const char* EUpdateErrorName(EUpdateError e);

}  // namespace Tovela
