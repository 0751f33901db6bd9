// Shows and hides groups of objects with a toggle: while the toggle is on, `isOnShow` is active
// and `isOnHide` inactive; while it is off, the other way round. It follows the toggle from its
// first frame (and applies the toggle's state then).
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Toggle.h"

class ToggleUtil : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<ToggleUtil>& b) {
        b.Field("toggle", &ToggleUtil::toggle).Field("isOnShow", &ToggleUtil::isOnShow).Field("isOnHide", &ToggleUtil::isOnHide);
    }

    Engine::Ref<Engine::Toggle> toggle;
    std::vector<Engine::Ref<Engine::GameObject>> isOnShow;
    std::vector<Engine::Ref<Engine::GameObject>> isOnHide;

    void OnToggleValueChange(bool ison);

    void Start() override;
    void OnDestroy() override;

private:
    Engine::Ref<Engine::Toggle> subscribed_;
    int subscription_ = 0;
};
