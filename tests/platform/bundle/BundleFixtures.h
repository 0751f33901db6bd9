// Small fixtures shared by the bundle tests: pictures made on the spot, a scratch folder, and a
// component type with one field of every kind the registry knows.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/media/Sprite.h"
#include "support/TestPictures.h"

namespace Tovela::Test {

// Takes the length from the string, so a literal passed in ends at its first zero byte.
inline std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A file that cannot be opened gives an empty vector, not an error, so a caller comparing two
// files should first check that they are not empty.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes missing parent folders and replaces existing content. The stream closes on return, so the
// file can be read right afterwards.
inline void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A folder that exists as long as this object. The process id keeps test programs running side by
// side apart, and the counter separates objects within one program.
class ScratchDir {
public:
    ScratchDir() {
        static std::atomic<int> n{0};
        path_ = std::filesystem::temp_directory_path() /
                ("tovela-bundle-" + std::to_string(::getpid()) + "-" + std::to_string(++n));
        // Process ids are reused, so a run that ended early may have left a folder of the same
        // name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        // The overload with an error code does not throw for file errors; an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    // Gives a string, ready for the load functions and for messages. The argument must be
    // relative, as an absolute path would replace the folder.
    std::string operator/(const std::string& rel) const { return (path_ / rel).string(); }

private:
    std::filesystem::path path_;
};

// A component with a field of each kind, so that a template read from JSON can be compared
// with one built in code field by field.
class Spinner : public Engine::Behaviour {
public:
    bool clockwise = false;
    int turns = 0;
    float speed = 1;
    std::string label;
    Engine::Vector2 offset;
    Engine::Vector3 axis;
    Engine::Color tint = Engine::Color::white();
    Engine::Rect area;
    // References to scene objects use Ref, which does not own its target; the assets below are
    // shared and stay held by the component.
    Engine::Ref<Engine::Transform> target;
    Engine::Ref<Spinner> partner;
    std::shared_ptr<Engine::TextAsset> script;
    std::shared_ptr<Engine::Sprite> icon;
    std::vector<int> steps;
    std::vector<Engine::Vector3> path;
    Engine::AnimationCurve spin;
    std::vector<Engine::AnimationCurve> phases;

    // These names are the keys under "fields" in a template's JSON. A new member has to be listed
    // here before a template can set it.
    static void Reflect(Engine::TypeBuilder<Spinner>& b) {
        b.Field("clockwise", &Spinner::clockwise)
            .Field("turns", &Spinner::turns)
            .Field("speed", &Spinner::speed)
            .Field("label", &Spinner::label)
            .Field("offset", &Spinner::offset)
            .Field("axis", &Spinner::axis)
            .Field("tint", &Spinner::tint)
            .Field("area", &Spinner::area)
            .Field("target", &Spinner::target)
            .Field("partner", &Spinner::partner)
            .Field("script", &Spinner::script)
            .Field("icon", &Spinner::icon)
            .Field("steps", &Spinner::steps)
            .Field("path", &Spinner::path)
            .Field("spin", &Spinner::spin)
            .Field("phases", &Spinner::phases);
    }
};

}  // namespace Tovela::Test
