// The file cache of pictures fetched by URL: a picture named N lies at
// `<writable data directory>/N`. Names come from scripts and servers, so each one passes the
// content path gate first; a name that would reach outside the writable data directory is
// refused with an error line and nothing is read or written for it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/Texture2D.h"

namespace Tovela {

class PictureFile {
public:
    // The file of picture `name`, or none (with an error line naming `who` and the name).
    static std::optional<std::string> PathOf(const std::string& name, std::string_view who);
    static bool Exists(const std::string& path);
    // The whole file, or none when it cannot be read (the reason goes to `error`).
    static std::optional<std::vector<uint8_t>> Read(const std::string& path, std::string* error = nullptr);
    // Writes through a temporary file renamed over the target, so a crash never leaves a torn
    // picture that would shadow the real one; an error line on failure.
    static bool Write(const std::string& path, const std::vector<uint8_t>& bytes);
    // A new texture holding the decoded picture, or null when the bytes are not a picture.
    static std::shared_ptr<Engine::Texture2D> Decode(const std::vector<uint8_t>& bytes);
};

}  // namespace Tovela
