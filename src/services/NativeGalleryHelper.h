// Saving a picture to the device's gallery. This build has no gallery: SaveImage does nothing
// and never calls its callback.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace Engine {
class Texture2D;
}

namespace Tovela {

class NativeGalleryHelper : public Engine::Behaviour {
public:
    void SaveImage(Engine::Texture2D* /*image*/, const std::string& /*album*/, const std::string& /*filename*/,
                   std::function<void(bool, const std::string&)> /*callback*/) {}
};

}  // namespace Tovela
