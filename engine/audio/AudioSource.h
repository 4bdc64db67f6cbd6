#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioClipAsset.h"
#include "engine/audio/AudioMixerGroupRef.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"

namespace engine {

class AudioClip;
class AudioMixerGroup;
class AudioSystem;

// Plays clips on its scene object: one main clip (play, play after a delay, pause, stop, loop)
// and any number of one-shots that overlap it and each other. Volume, pitch, pan, mute and the
// output group apply to everything the source plays, one-shots included, from the next audio
// buffer on. Sound is not positioned in space.
//
// A source that stops running (disabled, deactivated, destroyed) stops all its sound; with
// PlayOnCreate set it plays its clip each time it starts running, once the frame reaches the
// audio system's next step (so a companion's creation hook can still switch the option off).
class AudioSource : public Component {
public:
    AudioSource();
    ~AudioSource() override;

    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    // Takes effect at the next Play; what is playing goes on.
    void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }

    // 0 to 1 (clamped); NaN throws ArgumentOutOfRangeError.
    float Volume() const { return _volume; }
    void SetVolume(float volume);
    // Playback speed by resampling (1 = as recorded, 2 = twice as fast and an octave up); 0 to 3,
    // anything else throws ArgumentOutOfRangeError. At 0 the sound holds, silent.
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    // -1 (left only) to 1 (right only), clamped; NaN throws ArgumentOutOfRangeError.
    float PanStereo() const { return _pan; }
    void SetPanStereo(float pan);
    bool Loop() const { return _loop; }
    void SetLoop(bool loop);
    bool Mute() const { return _mute; }
    void SetMute(bool mute);
    bool PlayOnCreate() const { return _playOnCreate; }
    void SetPlayOnCreate(bool play) { _playOnCreate = play; }
    AudioMixerGroup* OutputGroup() const { return _group.get(); }
    // Null sends the sound straight to the output, past every mixer.
    void SetOutputGroup(std::shared_ptr<AudioMixerGroup> group);

    // Starts the clip from its beginning (restarting it if it plays). Does nothing without a clip
    // or while the source is not running.
    void Play();
    // The same after the given seconds of audio time (not scaled by the time scale). A negative
    // or non-finite delay throws ArgumentOutOfRangeError.
    void PlayDelayed(float seconds);
    // The clip once more, over whatever plays, its volume times volumeScale (0 or more). A null
    // clip logs a warning.
    void PlayOneShot(std::shared_ptr<const AudioClip> clip, float volumeScale = 1.0f);
    // Ends the main clip and every one-shot.
    void Stop();
    void Pause();
    void UnPause();
    // The main clip is playing or waiting out its delay (not while paused, not one-shots).
    bool IsPlaying() const;

    // Files set "_clip" (a sound resource path), "_output" ({"mixer", "group"}), "_volume",
    // "_pitch", "_pan", "_loop", "_mute" and "_playOnCreate"; they are taken at creation. Scene
    // events may call Play, Stop, Pause and UnPause.
    static void DeclareFields(Declaration<AudioSource>& d);

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    AudioSystem& System() const;
    bool EnsureSlot();
    void SendParams();

    AssetRef<AudioClipAsset> _clipAsset;  // editor-set
    AudioMixerGroupRef _output;           // editor-set
    std::shared_ptr<const AudioClip> _clip;
    std::shared_ptr<AudioMixerGroup> _group;
    float _volume = 1;
    float _pitch = 1;
    float _pan = 0;
    bool _loop = false;
    bool _mute = false;
    bool _playOnCreate = false;
    bool _paused = false;
    int32_t _slot = -1;
    uint32_t _mainVoice = 0;
    mutable AudioSystem* _system = nullptr;
};

}  // namespace engine
