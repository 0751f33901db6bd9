// Where the mixer's sound goes. The mixer hands every block it renders (48 kHz, two channels,
// interleaved floats, nominally -1..1) to its output on the mixer thread, in order and without
// gaps, as fast as the engine clock lets it render.
//
// Outputs: none (the default: the sound is mixed and dropped, which is what tests want), a WAV
// file (`WavFileOutput`), and a sound device. A device output queues the blocks for its device
// callback and paces the mixer by blocking in `Write` while its queue is full; when the engine
// falls behind real time the device plays silence, and when it runs ahead the queue absorbs it.
// The engine clock therefore stays the one clock of the sound, on a device as in a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Engine {

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Mixer thread. `frames` frames of two interleaved floats.
    virtual void Write(const float* samples, size_t frames) = 0;
    // Mixer thread, or the main thread once the mixer has stopped: the last block has been
    // written; a file output completes its file here.
    virtual void Close() {}
    // For messages: "the WAV file build/demo/demo.wav".
    virtual std::string Describe() const = 0;
};

}  // namespace Engine
