#pragma once

#include <atomic>
#include <cstdint>

#include "engine/audio/AudioBackend.h"

namespace engine {

// The sound device through SDL2. SDL calls the renderer on its own audio thread, which never
// waits for the main thread (see AudioRenderer). Headless machines: SDL_AUDIODRIVER=dummy gives
// a device that consumes buffers without sound.
class SdlAudioBackend : public AudioBackend {
public:
    explicit SdlAudioBackend(int32_t sampleRate = 48000, int32_t bufferFrames = 512);
    ~SdlAudioBackend() override;

    std::string_view Name() const override { return "sdl"; }
    int32_t SampleRate() const override { return _sampleRate; }
    // Initializes SDL's audio part (reference counted by SDL) and opens the default device as
    // stereo float at the sample rate; SDL converts if the device wants something else.
    bool Start(AudioRenderer& renderer) override;
    void Stop() override;

    // Buffers handed to the device so far.
    uint64_t BuffersRendered() const { return _buffers.load(std::memory_order_relaxed); }

private:
    static void Callback(void* self, uint8_t* stream, int length);

    int32_t _sampleRate;
    int32_t _bufferFrames;
    uint32_t _device = 0;
    bool _subsystem = false;
    AudioRenderer* _renderer = nullptr;
    std::atomic<uint64_t> _buffers{0};
};

}  // namespace engine
