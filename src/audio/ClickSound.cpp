/*
 * Each pointer handler compares its own event with `Trigger` and asks the sound player for the
 * clip only on a match.
 */
#include "audio/ClickSound.h"

#include "audio/SoundPlayerManager.h"

namespace Tovela {

void ClickSound::OnPointerClick(Engine::PointerEventData&) {
    if (Trigger == UIPlaySoundTrigger::PointerClick) playSound();
}

void ClickSound::OnPointerDown(Engine::PointerEventData&) {
    if (Trigger == UIPlaySoundTrigger::PointerDown) playSound();
}

void ClickSound::OnPointerUp(Engine::PointerEventData&) {
    if (Trigger == UIPlaySoundTrigger::PointerUp) playSound();
}

void ClickSound::playSound() {
    const char* clipName = "";
    // The cases share one body; a kind without a case here would leave the clip name empty.
    switch (UISound) {
        case UISoundMode::click:
        case UISoundMode::confirm:
        case UISoundMode::cancel:
        case UISoundMode::close:
            clipName = "click";
            break;
    }
    SoundPlayerManager::Instance()->PlayGameSound(kBundle, clipName);
}

}  // namespace Tovela
