#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioRenderer.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace engine {

class AudioBackend;
class AudioClip;
class AudioMixerGroup;
class AudioSource;

// The main thread's side of the sound: slots for the world's audio sources, the voices in flight
// with the clips they hold, mixer group gains, and the backend. Commands go to the audio thread
// through a lock-free queue (a command the queue cannot take waits here and goes with the next
// flush, in order); voice ends come back through another and are read at the start and end of
// each frame (and whenever a source is asked whether it plays).
//
// A new world starts on a silent null backend that follows the frames; the platform layer hands
// it the SDL backend (SetBackend) when there is a device.
class AudioSystem : public WorldSystem {
public:
    static AudioSystem& Of(World& world) {
        return world.GetOrAddSystem<AudioSystem>({FramePhase::Input, FramePhase::EndOfFrame});
    }

    AudioSystem();
    ~AudioSystem() override;

    // Stops the old backend (every voice ends), then starts this one. A backend that fails to
    // start is replaced by a silent null backend, with a warning.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() const { return *_backend; }
    int32_t SampleRate() const { return _renderer->SampleRate(); }

    // Silences the whole output and holds every voice where it is (the application went to the
    // background), or lets it go on.
    void SetPaused(bool paused);
    bool Paused() const { return _paused; }

    // Hands mixer changes and waiting commands to the audio thread now, and reads what came back.
    // The frame does this at its end; tests call it before rendering by hand.
    void Flush();
    // Voices started and not yet reported ended.
    std::size_t VoicesInFlight() const { return _voices.size(); }

    void OnPhase(FramePhase phase) override;

    // --- for AudioSource
    int32_t AcquireSource(AudioSource& source);
    void ReleaseSource(int32_t slot);
    void SetParams(int32_t slot, const AudioRenderer::SourceParams& params);
    // Voice ids; 0 when nothing was started.
    uint32_t PlayMain(int32_t slot, std::shared_ptr<const AudioClip> clip, double delaySeconds);
    uint32_t PlayOneShot(int32_t slot, std::shared_ptr<const AudioClip> clip, float volumeScale);
    void Stop(int32_t slot);
    void Pause(int32_t slot, bool paused);
    bool VoiceActive(uint32_t voice);
    // The group slot the audio thread knows this group by (0 for none); registers it on first use.
    int32_t GroupSlot(const std::shared_ptr<AudioMixerGroup>& group);
    // Plays the source at the next phase, after the rest of its object has run its creation hooks
    // (a companion component may switch the option off there).
    void QueuePlayOnCreate(AudioSource& source);

private:
    struct VoiceRecord {
        uint32_t voice;
        std::shared_ptr<const AudioClip> clip;
        int32_t slot;
    };
    struct GroupEntry {
        std::shared_ptr<AudioMixerGroup> group;
        float sentGain;
    };
    struct SlotEntry {
        AudioSource* source = nullptr;
        AudioRenderer::SourceParams params;
    };

    void Post(const AudioRenderer::Command& command);
    void Drain();
    void RefreshGroups();
    void StartRenderer(std::unique_ptr<AudioBackend> backend);
    void StopRenderer();
    uint32_t Start(int32_t slot, std::shared_ptr<const AudioClip> clip, bool main, float volumeScale,
                   double delaySeconds);

    std::unique_ptr<AudioBackend> _backend;
    std::unique_ptr<AudioRenderer> _renderer;
    std::vector<AudioRenderer::Command> _waiting;
    // Voices in flight, in no order. A flat list: a map made a node for every sound played, and
    // there are seldom more than a few dozen to look through.
    std::vector<VoiceRecord> _voices;
    std::vector<GroupEntry> _groups;
    std::vector<SlotEntry> _slots;
    std::vector<int32_t> _freeSlots;
    std::vector<Ref<AudioSource>> _playOnCreate;
    uint32_t _nextVoice = 1;
    bool _paused = false;
    bool _warnedVoices = false;
    bool _warnedSlots = false;
};

}  // namespace engine
