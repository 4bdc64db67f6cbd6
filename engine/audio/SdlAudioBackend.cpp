/*
 * Opens an SDL output device whose callback pulls stereo float samples from the renderer. Start
 * stores the renderer before the device exists and Stop drops it after the device is closed, so a
 * running callback has one to call. Stop also serves as the cleanup for restarts, failed starts
 * and destruction.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <fmt/format.h>

#include "engine/audio/AudioRenderer.h"
#include "engine/core/Log.h"

namespace engine {

SdlAudioBackend::SdlAudioBackend(int32_t sampleRate, int32_t bufferFrames)
    : _sampleRate(sampleRate), _bufferFrames(bufferFrames) {}

SdlAudioBackend::~SdlAudioBackend() { Stop(); }

void SdlAudioBackend::Callback(void* self, uint8_t* stream, int length) {
    auto* backend = static_cast<SdlAudioBackend*>(self);
    // SDL gives the length in bytes and a stereo float frame takes 8, so 4096 bytes make 512
    // frames.
    const int frames = length / static_cast<int>(2 * sizeof(float));
    backend->_renderer->Render(reinterpret_cast<float*>(stream), frames);
    backend->_buffers.fetch_add(1, std::memory_order_relaxed);
}

bool SdlAudioBackend::Start(AudioRenderer& renderer) {
    Stop();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(fmt::format("audio: SDL audio could not start: {}", SDL_GetError()));
        return false;
    }
    // Set before the device is opened, so that Stop on the failure path below also releases the
    // subsystem.
    _subsystem = true;
    _renderer = &renderer;
    SDL_AudioSpec want{};
    want.freq = _sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(_bufferFrames);
    want.callback = &SdlAudioBackend::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        Log::Warning(fmt::format("audio: no sound device ({})", SDL_GetError()));
        Stop();
        return false;
    }
    // SDL opens devices paused; the callback would not run without this.
    SDL_PauseAudioDevice(_device, 0);
    return true;
}

void SdlAudioBackend::Stop() {
    if (_device != 0) {
        // Closing waits for a running callback to return, so the renderer is free afterwards.
        SDL_CloseAudioDevice(_device);
        _device = 0;
    }
    // The flag pairs each successful init with one quit, so calling Stop again does nothing.
    if (_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
    }
    _renderer = nullptr;
}

}  // namespace engine
