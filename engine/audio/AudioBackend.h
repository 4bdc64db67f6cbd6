#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

class AudioRenderer;

// Where mixed sound goes. A backend pulls buffers from the renderer, on its own thread or when
// told to; the audio system owns both and stops the backend before the renderer goes away.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual std::string_view Name() const = 0;
    // The output rate; the renderer is made for it before Start.
    virtual int32_t SampleRate() const = 0;
    // Begins pulling from the renderer. False when the output cannot be opened (the audio system
    // then falls back to a silent null backend and logs why).
    virtual bool Start(AudioRenderer& renderer) = 0;
    // After this returns the renderer is never called again.
    virtual void Stop() = 0;
    // Once per frame on the main thread, with the real seconds of the frame.
    virtual void OnFrame(double /*realSeconds*/) {}
};

}  // namespace engine
