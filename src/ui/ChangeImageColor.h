// Tints a group of images with one colour, and back to white.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Image.h"

// Paints a list of images through one shared loop, with either target or white. Earlier colours
// are not remembered, so Reset gives white even to an image that began with another tint. Unset
// entries are skipped.
class ChangeImageColor : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<ChangeImageColor>& b) {
        b.Field("images", &ChangeImageColor::images).Field("target", &ChangeImageColor::target);
    }

    std::vector<Engine::Ref<Engine::Image>> images;
    Engine::Color target = Engine::Color::white();

    void ChangeColor() { Paint(target); }
    void Reset() { Paint(Engine::Color::white()); }

private:
    void Paint(Engine::Color c) {
        for (auto& i : images)
            if (i) i->color = c;
    }
};
