// Feeds arbitrary bytes to the template reader as a template or scene document, with a
// component type that has a field of every kind, then instantiates what it accepted. Nothing
// may crash; a refused document must say why.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/TemplateReader.h"
#include "platform/bundle/TextAsset.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace {

// Registers a component whose members are all bound by name, so that document text can reach each
// of them, and round-trips the accepted documents through instantiation. Registration happens
// once, ahead of the first read, and lasts for the whole process together with one shared text
// asset. Each input then goes through Read with a resolver that hands out that asset or null, and
// every root that comes back is cloned and the clone destroyed.
class Gauge : public Engine::Behaviour {
public:
    bool on = false;
    int count = 0;
    float level = 0;
    std::string label;
    Engine::Vector2 v2;
    Engine::Vector3 v3;
    Engine::Vector4 v4;
    Engine::Quaternion q;
    Engine::Color color;
    Engine::Rect rect;
    Engine::Ref<Engine::Transform> target;
    Engine::Ref<Gauge> other;
    std::shared_ptr<Engine::TextAsset> text;
    std::vector<int> ints;
    std::vector<float> floats;
    std::vector<std::string> strings;
    std::vector<Engine::Vector3> points;
    std::vector<Engine::Color> colors;
    std::vector<Engine::Ref<Engine::Transform>> targets;

    static void Reflect(Engine::TypeBuilder<Gauge>& b) {
        b.Field("on", &Gauge::on).Field("count", &Gauge::count).Field("level", &Gauge::level)
            .Field("label", &Gauge::label).Field("v2", &Gauge::v2).Field("v3", &Gauge::v3).Field("v4", &Gauge::v4)
            .Field("q", &Gauge::q).Field("color", &Gauge::color).Field("rect", &Gauge::rect)
            .Field("target", &Gauge::target).Field("other", &Gauge::other).Field("text", &Gauge::text)
            .Field("ints", &Gauge::ints).Field("floats", &Gauge::floats).Field("strings", &Gauge::strings)
            .Field("points", &Gauge::points).Field("colors", &Gauge::colors).Field("targets", &Gauge::targets);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<Engine::TextAsset> asset = [] {
        Engine::Log::ClearSinks();
        Engine::TypeRegistry::Register<Gauge>();
        return Engine::TextAsset::Create("text", {'x'});
    }();
    // The requested kind is ignored, so a reference that wants some other kind is still answered
    // with the text asset, while the name "missing" gets null.
    auto resolve = [](std::string_view, std::string_view name, const Engine::AssetKind*) -> Engine::Object* {
        return name == "missing" ? nullptr : asset.get();
    };
    std::string error;
    auto roots = Engine::TemplateReader::Read(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz",
                                              resolve, &error);
    // Only an empty result without a message aborts; roots that come with an error text are still
    // instantiated below.
    if (roots.empty() && error.empty()) std::abort();
    for (auto& root : roots) {
        Engine::GameObject* copy = Engine::Object::Instantiate(root.get());
        if (!copy) std::abort();
        // Only the clone is destroyed here, before the next root is cloned; the root itself stays
        // owned by roots.
        Engine::Object::DestroyImmediate(copy);
    }
    return 0;
}
