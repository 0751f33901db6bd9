/*
 * Maps picture names to files and moves their bytes between disk and textures. PathOf is where a
 * name is checked; the other methods take the path as given, so callers resolve the name first and
 * pass on the result.
 */
#include "resources/PictureFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "util/AtomicFile.h"
#include "util/ContentPath.h"

namespace Tovela {

std::optional<std::string> PictureFile::PathOf(const std::string& name, std::string_view who) {
    auto path = ContentPath::Resolve(Engine::Application::persistentDataPath(), name);
    if (!path) {
        Engine::Log::Error(std::string(who) + ": refused picture name \"" + name + "\": " + path.error());
        return std::nullopt;
    }
    return std::move(path).value();
}

// The error_code form turns a file system failure into false instead of an exception. A directory
// of that name also gives false.
bool PictureFile::Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::vector<uint8_t>> PictureFile::Read(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot open " + path;
        return std::nullopt;
    }
    // The extra parentheses keep this from being parsed as a function declaration. An empty file
    // yields an empty vector, not none.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

bool PictureFile::Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The view borrows the caller's bytes without copying them, so they must stay alive until the
    // write returns.
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Status written = AtomicFile::Write(path, view);
    if (!written) Engine::Log::Error("cannot write picture " + path + ": " + written.error());
    return written.ok();
}

// Bad bytes are not logged here; the null result leaves each caller to report them or to try
// another source.
std::shared_ptr<Engine::Texture2D> PictureFile::Decode(const std::vector<uint8_t>& bytes) {
    auto texture = Engine::Texture2D::Create(2, 2);
    if (!texture->LoadImage(bytes)) return nullptr;
    return texture;
}

}  // namespace Tovela
