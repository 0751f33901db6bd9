// Feeds arbitrary bytes to clip decoding: whole (the decompress-on-load path) and as a stream
// that reads on, rewinds and reads again (what a looping streaming voice does). Nothing may
// crash; an accepted clip has one or two channels, a length within the limit, and exactly the
// samples its length says.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/engine/Log.h"

namespace {
// Short enough that a header promising hours cannot make one run take gigabytes.
constexpr double kLimitSeconds = 20;
const bool kSetUp = (Engine::AudioClip::SetMaxLengthSeconds(kLimitSeconds), Engine::Log::ClearSinks(), true);

void Check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

// libsndfile 1.2.0 leaks the Vorbis stream information (about 6 KB) when it refuses a damaged
// Ogg Vorbis header: it calls vorbis_info_init and returns without vorbis_info_clear. The leak is
// the packaged library's, not ours, and costs a phone a few kilobytes per damaged file (which the
// content build and the update's digests keep off it); it is suppressed here so that every other
// leak still stops the fuzzer.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)kSetUp;
    auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);

    auto clip = Engine::AudioClip::Decode("fuzz", bytes, Engine::AudioClipLoadType::DecompressOnLoad);
    if (clip) {
        const auto& d = *clip.value()->data();
        Check(d.channels == 1 || d.channels == 2);
        Check(d.frames > 0 && d.frames <= static_cast<int64_t>(kLimitSeconds * Engine::AudioClipData::kRate));
        Check(d.pcm.size() == static_cast<size_t>(d.frames * d.channels));
    }

    auto stream = Engine::AudioDecoder::Open(bytes, kLimitSeconds);
    if (!stream) return 0;
    auto& decoder = *stream.value();
    std::vector<float> block(2 * 1000);
    const int64_t bound = static_cast<int64_t>(2 * kLimitSeconds * Engine::AudioClipData::kRate);
    int64_t total = 0;
    for (int64_t got; total < bound && (got = decoder.Read(block.data(), 1000)) > 0;) {
        Check(got <= 1000);
        total += got;
    }
    if (decoder.Rewind()) (void)decoder.Read(block.data(), 1000);
    return 0;
}
