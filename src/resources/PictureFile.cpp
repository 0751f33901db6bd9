#include "resources/PictureFile.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "launch/AtomicFile.h"
#include "launch/ContentPath.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace Tovela {

std::optional<std::string> PictureFile::PathOf(const std::string& name, std::string_view who) {
    std::string why;
    auto path = ContentPath::Resolve(Engine::Application::persistentDataPath(), name, &why);
    if (!path) Engine::Log::Error(std::string(who) + ": refused picture name \"" + name + "\": " + why);
    return path;
}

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
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return std::nullopt;
    }
    return bytes;
}

bool PictureFile::Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (AtomicFile::Write(path, view, &error)) return true;
    Engine::Log::Error("cannot write picture " + path + ": " + error);
    return false;
}

std::shared_ptr<Engine::Texture2D> PictureFile::Decode(const std::vector<uint8_t>& bytes) {
    auto texture = Engine::Texture2D::Create(2, 2);
    if (!texture->LoadImage(bytes)) return nullptr;
    return texture;
}

}  // namespace Tovela
