/*
 * Keeps the settings of one source and forwards them, with its play, pause and stop requests, to
 * the world's audio system. A slot there is taken on the first play that needs one; until then
 * changed settings are just stored, and EnsureSlot sends the whole set when the slot arrives. The
 * main clip is followed by its voice id, while one-shots are not tracked here. OnCreate repairs
 * loaded values, OnEnable queues the automatic play, OnDisable stops the sound and OnDestroy gives
 * the slot back.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSystem.h"
#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

AudioSource::AudioSource() = default;
AudioSource::~AudioSource() = default;

AudioSystem& AudioSource::System() const {
    if (_system == nullptr) _system = &AudioSystem::Of(Owner().GetWorld());
    return *_system;
}

// False when the slots have run out; the next play tries again. The parameters are posted before
// the caller posts its play, so the first buffer already has the right volume, pitch and group.
bool AudioSource::EnsureSlot() {
    if (_slot < 0) {
        _slot = System().AcquireSource(*this);
        if (_slot >= 0) SendParams();
    }
    return _slot >= 0;
}

void AudioSource::SendParams() {
    if (_slot < 0) return;
    AudioRenderer::SourceParams p;
    p.volume = _volume;
    p.pitch = _pitch;
    p.pan = _pan;
    p.loop = _loop;
    p.mute = _mute;
    p.group = System().GroupSlot(_group);
    System().SetParams(_slot, p);
}

void AudioSource::SetVolume(float volume) {
    // Comparisons with NaN are false, so clamping would not bring it into range. SetPitch gets the
    // same effect by negating its range test.
    if (std::isnan(volume)) throw ArgumentOutOfRangeError("AudioSource::SetVolume: NaN");
    _volume = std::clamp(volume, 0.0f, 1.0f);
    SendParams();
}

void AudioSource::SetPitch(float pitch) {
    if (!(pitch >= 0.0f && pitch <= 3.0f))
        throw ArgumentOutOfRangeError(fmt::format("AudioSource::SetPitch: {} is outside 0 to 3", pitch));
    _pitch = pitch;
    SendParams();
}

void AudioSource::SetPanStereo(float pan) {
    if (std::isnan(pan)) throw ArgumentOutOfRangeError("AudioSource::SetPanStereo: NaN");
    _pan = std::clamp(pan, -1.0f, 1.0f);
    SendParams();
}

void AudioSource::SetLoop(bool loop) {
    _loop = loop;
    SendParams();
}

void AudioSource::SetMute(bool mute) {
    _mute = mute;
    SendParams();
}

void AudioSource::SetOutputGroup(std::shared_ptr<AudioMixerGroup> group) {
    _group = std::move(group);
    SendParams();
}

void AudioSource::Play() { PlayDelayed(0.0f); }

void AudioSource::PlayDelayed(float seconds) {
    if (!(seconds >= 0.0f) || !std::isfinite(seconds))
        throw ArgumentOutOfRangeError(fmt::format("AudioSource::PlayDelayed: a delay of {} s", seconds));
    if (!IsActiveAndEnabled()) {
        Log::Warning(fmt::format("audio: the source on \"{}\" is not running and cannot play", Owner().Name()), this);
        return;
    }
    // The clip is checked first, so a source without one takes up no slot.
    if (!_clip || !EnsureSlot()) return;
    // PlayMain lifts the pause in the renderer as well; the flag must follow, or IsPlaying would
    // stay false while the clip is heard.
    _paused = false;
    _mainVoice = System().PlayMain(_slot, _clip, seconds);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!(volumeScale >= 0.0f) || !std::isfinite(volumeScale))
        throw ArgumentOutOfRangeError(fmt::format("AudioSource::PlayOneShot: a volume scale of {}", volumeScale));
    if (!clip) {
        Log::Warning(fmt::format("audio: a one-shot without a clip on \"{}\"", Owner().Name()), this);
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning(fmt::format("audio: the source on \"{}\" is not running and cannot play", Owner().Name()), this);
        return;
    }
    if (!EnsureSlot()) return;
    // Neither _mainVoice nor _paused changes here, so IsPlaying does not report one-shots.
    System().PlayOneShot(_slot, std::move(clip), volumeScale);
}

// Clearing the voice id makes IsPlaying false at once, before the renderer has handled the
// command. The slot is kept for the next play.
void AudioSource::Stop() {
    _mainVoice = 0;
    _paused = false;
    if (_slot >= 0) System().Stop(_slot);
}

void AudioSource::Pause() {
    // Without a slot there is nothing to hold, so a pause before the first play is not remembered.
    if (_slot < 0 || _paused) return;
    _paused = true;
    System().Pause(_slot, true);
}

void AudioSource::UnPause() {
    if (_slot < 0 || !_paused) return;
    _paused = false;
    System().Pause(_slot, false);
}

bool AudioSource::IsPlaying() const {
    if (_mainVoice == 0 || _paused) return false;
    return System().VoiceActive(_mainVoice);
}

void AudioSource::DeclareFields(Declaration<AudioSource>& d) {
    d.Field("_clip", &AudioSource::_clipAsset)
        .Field("_output", &AudioSource::_output)
        .Field("_volume", &AudioSource::_volume)
        .Field("_pitch", &AudioSource::_pitch)
        .Field("_pan", &AudioSource::_pan)
        .Field("_loop", &AudioSource::_loop)
        .Field("_mute", &AudioSource::_mute)
        .Field("_playOnCreate", &AudioSource::_playOnCreate)
        .Method("Play", &AudioSource::Play)
        .Method("Stop", &AudioSource::Stop)
        .Method("Pause", &AudioSource::Pause)
        .Method("UnPause", &AudioSource::UnPause);
}
GR_REGISTER_COMPONENT(AudioSource);

void AudioSource::OnCreate() {
    // Files write the fields directly: bring them into the ranges the setters keep.
    const auto fix = [&](float& value, float low, float high, float fallback, const char* name) {
        // NaN fails both comparisons and so reaches the repair: it becomes the fallback, while a
        // volume of 1.5 becomes 1 and a pitch of -2 becomes 0.
        if (value >= low && value <= high) return;
        const float fixed = std::isnan(value) ? fallback : std::clamp(value, low, high);
        Log::Error(fmt::format("audio: the source on \"{}\" has a {} of {}; {} is used", Owner().Name(), name, value,
                               fixed),
                   this);
        value = fixed;
    };
    fix(_volume, 0, 1, 1, "volume");
    fix(_pitch, 0, 3, 1, "pitch");
    fix(_pan, -1, 1, 0, "pan");
    // A clip set in code before creation wins over the one from the file; the group below follows
    // the same rule.
    if (!_clip && !_clipAsset.Empty()) {
        if (const AudioClipAsset* asset = _clipAsset.Get())
            _clip = asset->Clip();
        else
            Log::Error(fmt::format("audio: there is no sound \"{}\" for \"{}\"", _clipAsset.Path(), Owner().Name()),
                       this);
    }
    if (!_group && !_output.Empty()) {
        _group = _output.Get();
        if (!_group)
            Log::Error(fmt::format("audio: there is no mixer group \"{}\" in \"{}\" for \"{}\"", _output.group,
                                   _output.mixer.Path(), Owner().Name()),
                       this);
    }
}

void AudioSource::OnEnable() {
    if (_playOnCreate) System().QueuePlayOnCreate(*this);
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (_slot >= 0) System().ReleaseSource(_slot);
    // A later Stop or setter must not reach the slot, which may belong to another source by then.
    _slot = -1;
}

}  // namespace engine
