#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Output without a device. In Manual mode nothing is mixed until Render is called, which mixes
// the next frames on the calling thread and returns them, so tests can check what would be heard.
// In FollowFrames mode (headless runs) each frame mixes and drops the frame's worth of sound, so
// sounds end and sources stop playing as they would with a device.
class NullAudioBackend : public AudioBackend {
public:
    enum class Mode { Manual, FollowFrames };

    explicit NullAudioBackend(Mode mode = Mode::Manual, int32_t sampleRate = 48000);

    std::string_view Name() const override { return "null"; }
    int32_t SampleRate() const override { return _sampleRate; }
    bool Start(AudioRenderer& renderer) override;
    void Stop() override { _renderer = nullptr; }
    void OnFrame(double realSeconds) override;

    // Interleaved stereo: left, right, left, right... Empty when not started.
    std::vector<float> Render(int32_t frames);
    // Frames as seconds at this rate, rounded to the nearest frame.
    int32_t FramesFor(double seconds) const;

private:
    Mode _mode;
    int32_t _sampleRate;
    AudioRenderer* _renderer = nullptr;
    double _owedFrames = 0;
    std::vector<float> _scratch;
};

}  // namespace engine
