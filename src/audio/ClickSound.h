// The click sound of a UI control: put it on a button (or any element that takes pointer events)
// and the shared click sound of the bundle "lobby/uiclicksound" plays on the chosen pointer
// event, through the sound player's pool, so button sounds obey `canPlayGameSound` like every
// other game sound.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventInterfaces.h"

namespace Tovela {

class ClickSound : public Engine::Behaviour,
                   public Engine::IPointerClickHandler,
                   public Engine::IPointerDownHandler,
                   public Engine::IPointerUpHandler {
public:
    // Which pointer event plays the sound.
    enum class UIPlaySoundTrigger {
        PointerClick = 0,  // press and release on the element
        PointerDown = 1,   // the press
        PointerUp = 4,     // the release
    };
    // The kind of control; every kind plays the clip "click" today.
    enum class UISoundMode {
        click = 1,
        confirm = 2,
        cancel = 3,
        close = 4,
    };

    static constexpr const char* kBundle = "lobby/uiclicksound";

    static void Reflect(Engine::TypeBuilder<ClickSound>& b) {
        b.Field("Trigger", &ClickSound::Trigger).Field("UISound", &ClickSound::UISound);
    }

    UIPlaySoundTrigger Trigger = UIPlaySoundTrigger::PointerClick;
    UISoundMode UISound = UISoundMode::click;

    void OnPointerClick(Engine::PointerEventData& eventData) override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void playSound();
};

}  // namespace Tovela
