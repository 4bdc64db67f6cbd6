#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/SpscQueue.h"

namespace engine {

class AudioClip;

// The mixing engine. The main thread posts commands; the thread that renders (SDL's audio thread,
// or the caller of the null backend) applies them at the start of each buffer and mixes every
// voice into interleaved stereo float. Rendering never locks, allocates or frees: slots are fixed,
// clips stay owned by the main thread until the voice's end is reported back.
class AudioRenderer {
public:
    static constexpr int32_t MaxSources = 1024;
    static constexpr int32_t MaxVoices = 128;
    static constexpr int32_t MaxGroups = 64;  // group slot 0 is "no group": gain 1

    struct SourceParams {
        float volume = 1;
        float pitch = 1;
        float pan = 0;
        int32_t group = 0;
        bool loop = false;
        bool mute = false;
    };
    struct Command {
        enum class Kind : uint8_t { Params, PlayMain, PlayOneShot, Stop, Pause, Resume, Release, GroupGain, Silence };
        Kind kind = Kind::Params;
        int32_t source = 0;  // slot, or the group slot for GroupGain
        uint32_t voice = 0;
        const AudioClip* clip = nullptr;
        SourceParams params;
        float value = 1;  // one-shot volume scale, group gain, or 1/0 for Silence
        int64_t delayFrames = 0;
    };
    struct Event {
        enum class Kind : uint8_t { Ended, Refused };
        Kind kind = Kind::Ended;
        uint32_t voice = 0;
    };

    explicit AudioRenderer(int32_t sampleRate);
    ~AudioRenderer();
    AudioRenderer(const AudioRenderer&) = delete;
    AudioRenderer& operator=(const AudioRenderer&) = delete;

    int32_t SampleRate() const { return _sampleRate; }

    // --- main thread
    bool Post(const Command& command) { return _commands->TryPush(command); }
    bool Poll(Event& event) { return _events->TryPop(event); }

    // --- the rendering thread
    void Render(float* interleavedStereo, int32_t frames);
    // Voices mixing right now (read by benchmarks and diagnostics; may be stale).
    int32_t ActiveVoices() const { return _activeVoices.load(std::memory_order_relaxed); }

private:
    struct Voice {
        bool used = false;
        bool ending = false;  // finished; its end is waiting for room in the event queue
        bool main = false;
        uint32_t id = 0;
        int32_t source = 0;
        const float* samples = nullptr;
        int64_t frames = 0;
        int32_t channels = 1;
        double rateRatio = 1;  // clip frames per output frame at pitch 1
        double position = 0;   // in clip frames
        int64_t delay = 0;     // output frames still to wait
        float volumeScale = 1;
        float lastLeft = 0, lastRight = 0;
        bool started = false;
    };
    struct Source {
        SourceParams params;
        bool paused = false;
    };

    void Apply(const Command& c);
    void Start(const Command& c, bool main);
    void End(Voice& v);
    void FlushEnded();
    void Mix(Voice& v, float* out, int32_t frames);

    int32_t _sampleRate;
    std::unique_ptr<SpscQueue<Command, 8192>> _commands;
    std::unique_ptr<SpscQueue<Event, 1024>> _events;
    std::array<Source, MaxSources> _sources{};
    std::array<Voice, MaxVoices> _voices{};
    std::array<float, MaxGroups> _groupGains{};
    bool _silenced = false;
    std::atomic<int32_t> _activeVoices{0};
};

}  // namespace engine
