// Script registrations for audio clips, sources and the listener, the sound player and the click
// sound of UI controls.
#include "script/bindings/Bindings.h"

#include "audio/ClickSound.h"
#include "audio/SoundPlayerManager.h"
#include "audio/SoundTypes.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/lua/LuaClass.h"

namespace Tovela::Bindings {

using namespace Engine;

namespace {

// Hands the platform's own audio types to scripts under `Engine`, with the load-type enum ahead of
// the clip that reports one, and the clip ahead of the source that plays it. The `Base<Object>`
// and `Base<Behaviour>` calls count on those two types being registered already, which
// RegisterEngine does.
void RegisterPlatformAudio() {
    LuaEnum<AudioClipLoadType>("Engine", "AudioClipLoadType", "how a clip holds its sound")
        .Value("DecompressOnLoad", AudioClipLoadType::DecompressOnLoad)
        .Value("CompressedInMemory", AudioClipLoadType::CompressedInMemory)
        .Value("Streaming", AudioClipLoadType::Streaming);
    // These properties have a getter and no setter, so a script can inspect a clip but not change
    // its length, rate or load type.
    LuaClass<AudioClip>("Engine", "AudioClip", "a sound that sources play (WAV, Ogg Vorbis or FLAC)")
        .Base<Object>()
        .Property("length", &AudioClip::length)
        .Property("samples", &AudioClip::samples)
        .Property("channels", &AudioClip::channels)
        .Property("frequency", &AudioClip::frequency)
        .Property("loadType", &AudioClip::loadType);
    // `clip`, `volume`, `pitch` and the flags are bound as plain members, so a write from a script
    // lands in the object without running a setter, while `time` goes through SetTime. PlayOneShot
    // is registered twice because a member pointer carries no default arguments: the lambda leaves
    // the scale out and lets the native call fill it in.
    LuaClass<AudioSource>("Engine", "AudioSource", "plays a clip, and one-shots, through the mixer")
        .Base<Behaviour>()
        .Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("mute", &AudioSource::mute)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Property("isPlaying", &AudioSource::isPlaying)
        .Property("time", &AudioSource::time, &AudioSource::SetTime)
        .Property("timeSamples", &AudioSource::timeSamples)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause)
        .Method("PlayOneShot", [](AudioSource& s, std::shared_ptr<AudioClip> clip) { s.PlayOneShot(std::move(clip)); }, "clip")
        .Method("PlayOneShot", &AudioSource::PlayOneShot, "clip, volumeScale");
    // Volume and pause are static, so a script writes `Engine.AudioListener.volume = 0.5` without
    // looking up a listener in the scene.
    LuaClass<AudioListener>("Engine", "AudioListener", "the ears of the scene: global volume and pause")
        .Base<Behaviour>()
        .StaticProperty("volume", [] { return AudioListener::volume(); }, [](float v) { AudioListener::SetVolume(v); })
        .StaticProperty("pause", [] { return AudioListener::pause(); }, [](bool p) { AudioListener::SetPause(p); });
}

}  // namespace

void RegisterAudio() {
    // The sound player's and the platform's audio component types, creatable by name from
    // templates and scenes.
    RegisterSoundTypes();
    RegisterPlatformAudio();

    using SPM = SoundPlayerManager;
    // Scripts reach the one player through the Instance accessor. The quoted names are what
    // scripts call, so spellings such as `PlayClicp` have to stay as they are unless the scripts
    // change too. The fields at the end expose the player's live state, which a script can read or
    // replace directly.
    LuaClass<SPM>("Tovela", "SoundPlayerManager", "plays music, pooled game sounds and one looped sound by bundle and clip name")
        .Base<Behaviour>()
        .Instance([] { return SPM::Instance(); })
        .Method("SetMute", &SPM::SetMute, "mute")
        .Method("PlayMusic", &SPM::PlayMusic, "abName, clipName")
        .Method("PlayGameSound", &SPM::PlayGameSound, "abName, clipName")
        .Method("PlayLoopGameSound", &SPM::PlayLoopGameSound, "abName, clipName")
        .Method("StopLoopSound", &SPM::StopLoopSound)
        .Method("GetIdleSource", &SPM::GetIdleSource)
        .Method("StopSound", &SPM::StopSound, "clipName")
        .Method("PlayClicp", &SPM::PlayClicp, "source, clip, clipName")
        .Method("IsPlayBgMusic", &SPM::IsPlayBgMusic, "isPlay")
        .Method("Dispose", &SPM::Dispose)
        .Field("bgAudioSource", &SPM::bgAudioSource)
        .Field("gameSourceList", &SPM::gameSourceList)
        .Field("loopSound", &SPM::loopSound)
        .Field("dict", &SPM::dict)
        .Field("canPlayGameSound", &SPM::canPlayGameSound);

    // Natively this enum and the next are nested in ClickSound, but scripts find them beside it,
    // as `Tovela.UIPlaySoundTrigger`.
    LuaEnum<ClickSound::UIPlaySoundTrigger>("Tovela", "UIPlaySoundTrigger", "the pointer event a click sound plays on")
        .Value("PointerClick", ClickSound::UIPlaySoundTrigger::PointerClick)
        .Value("PointerDown", ClickSound::UIPlaySoundTrigger::PointerDown)
        .Value("PointerUp", ClickSound::UIPlaySoundTrigger::PointerUp);
    LuaEnum<ClickSound::UISoundMode>("Tovela", "UISoundMode", "the kind of control a click sound belongs to")
        .Value("click", ClickSound::UISoundMode::click)
        .Value("confirm", ClickSound::UISoundMode::confirm)
        .Value("cancel", ClickSound::UISoundMode::cancel)
        .Value("close", ClickSound::UISoundMode::close);
    // `Trigger` and `UISound` can be set from a script, and `playSound` lets a script call the
    // sound without a pointer event.
    LuaClass<ClickSound>("Tovela", "ClickSound", "plays the shared click sound on a pointer event of its control")
        .Base<Behaviour>()
        .Reflective()
        .Field("Trigger", &ClickSound::Trigger)
        .Field("UISound", &ClickSound::UISound)
        .Method("playSound", &ClickSound::playSound);
}

}  // namespace Tovela::Bindings
