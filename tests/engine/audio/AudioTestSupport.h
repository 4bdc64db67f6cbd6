#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/testing/TestWorld.h"

namespace audiotest {

constexpr int32_t Rate = 48000;

// A test world whose sound goes to a null backend mixed by hand.
struct AudioRig {
    engine::testing::TestWorld world;
    engine::AudioSystem& audio = engine::AudioSystem::Of(world.GetWorld());
    engine::NullAudioBackend* output = nullptr;

    AudioRig() {
        auto backend = std::make_unique<engine::NullAudioBackend>(engine::NullAudioBackend::Mode::Manual, Rate);
        output = backend.get();
        audio.SetBackend(std::move(backend));
    }
    // What the next frames would sound like (left, right, left, right...).
    std::vector<float> Render(int32_t frames) {
        audio.Flush();
        return output->Render(frames);
    }
    engine::AudioSource& Source(std::string name = "Speaker") {
        return world.Create(std::move(name)).AddComponent<engine::AudioSource>();
    }
};

// A constant level, so the rendered samples read back as gains.
inline std::shared_ptr<engine::AudioClip> Level(float value, int32_t frames, int32_t rate = Rate, std::string name = "level") {
    return std::make_shared<engine::AudioClip>(std::move(name), 1, rate, std::vector<float>(static_cast<std::size_t>(frames), value));
}

// Sample i holds i / frames, so a rendered sample tells where in the clip playback was.
inline std::shared_ptr<engine::AudioClip> Ramp(int32_t frames, int32_t rate = Rate) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int32_t i = 0; i < frames; ++i) samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
    return std::make_shared<engine::AudioClip>("ramp", 1, rate, std::move(samples));
}

inline float Left(const std::vector<float>& b, int32_t frame) { return b[static_cast<std::size_t>(2 * frame)]; }
inline float Right(const std::vector<float>& b, int32_t frame) { return b[static_cast<std::size_t>(2 * frame + 1)]; }

}  // namespace audiotest
