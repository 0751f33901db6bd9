/*
 * PlayEffect starts a repeating call to Play and keeps its id for StopEffect to cancel.
 */
#include "ui/SoundWaveEffect.h"

#include "platform/engine/Random.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void SoundWaveEffect::PlayEffect() {
    // A second PlayEffect without a stop adds another repeat, hence a list of ids.
    invokes_.push_back(InvokeRepeating([this] { Play(); }, 0, 0.2f));
}

void SoundWaveEffect::StopEffect() {
    // Every beat started, as a stop by name would.
    for (int id : invokes_) CancelInvoke(id);
    invokes_.clear();
}

void SoundWaveEffect::Play() {
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        auto* bar = dynamic_cast<RectTransform*>(t->GetChild(i));
        if (!bar) continue;
        const int h = Random::Range(23, 90);
        // The tween lasts as long as the interval between beats, so the bars keep moving.
        TweenShortcuts::DOSizeDelta(bar, {21, static_cast<float>(h)}, 0.2f, false);
    }
}
