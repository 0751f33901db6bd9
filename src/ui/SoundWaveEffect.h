// A row of bars that bounce like a sound level meter: while playing, every 0.2 s each child's
// rectangle is tweened to a width of 21 and a random whole height from 23 to 89.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

class SoundWaveEffect : public Engine::Behaviour {
public:
    // Starts the bars at once and then every 0.2 s until StopEffect.
    void PlayEffect();
    void StopEffect();
    // One beat: a new target height for every bar.
    void Play();

private:
    std::vector<int> invokes_;
};
