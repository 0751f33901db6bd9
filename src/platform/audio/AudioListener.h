// The listener: the ears of the scene. Its volume scales every source and its pause holds every
// source where it is (sources keep reporting `isPlaying` while the listener is paused, and go on
// from the same frame when it is released). Both are global, like the engines' listener; the
// component itself only marks where the ears are, which a headless stereo mix does not need, so
// sources play whether a listener exists or not.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class AudioListener : public Behaviour {
public:
    static void Reflect(TypeBuilder<AudioListener>&) {}

    // 0..1; values outside are clamped.
    static float volume() { return volume_; }
    static void SetVolume(float v) { volume_ = v < 0 ? 0 : v > 1 ? 1 : v; }
    static bool pause() { return pause_; }
    static void SetPause(bool p) { pause_ = p; }

private:
    static inline float volume_ = 1;
    static inline bool pause_ = false;
};

}  // namespace Engine
