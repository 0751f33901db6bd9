/*
 * Maps a result code to a constant string spelling its enumerator, so callers have nothing to
 * free; a number outside the enum, such as 9, gives "Unknown".
 */
#include "launch/EUpdateError.h"

namespace Tovela {

const char* EUpdateErrorName(EUpdateError e) {
    switch (e) {
        case EUpdateError::None: return "None";
        case EUpdateError::ReadLocalVersionError: return "ReadLocalVersionError";
        case EUpdateError::HttpUrlError: return "HttpUrlError";
        case EUpdateError::NetError: return "NetError";
        case EUpdateError::MD5Error: return "MD5Error";
        case EUpdateError::JosonError: return "JosonError";
    }
    return "Unknown";
}

}  // namespace Tovela
