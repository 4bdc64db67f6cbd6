#pragma once

#include <cstdint>
#include <cstring>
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
inline std::shared_ptr<engine::AudioClip> Level(float value, int32_t frames, int32_t rate = Rate,
                                                std::string name = "level") {
    return std::make_shared<engine::AudioClip>(std::move(name), 1, rate,
                                               std::vector<float>(static_cast<std::size_t>(frames), value));
}

// Sample i holds i / frames, so a rendered sample tells where in the clip playback was.
inline std::shared_ptr<engine::AudioClip> Ramp(int32_t frames, int32_t rate = Rate) {
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (int32_t i = 0; i < frames; ++i)
        samples[static_cast<std::size_t>(i)] = static_cast<float>(i) / static_cast<float>(frames);
    return std::make_shared<engine::AudioClip>("ramp", 1, rate, std::move(samples));
}

// A RIFF/WAVE file: a format chunk (16 bytes, or the 40-byte extensible form) and a data chunk,
// with an optional chunk before the data that readers must step over.
inline std::vector<uint8_t> Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                                const std::vector<uint8_t>& data, bool extensible = false, bool extraChunk = false) {
    std::vector<uint8_t> b;
    const auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    const auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    // Byte by byte: g++ 12 misreads a range insert into a vector this small as an overflow.
    const auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(t[i]));
    };
    tag("RIFF");
    u32(0);
    tag("WAVE");
    if (extraChunk) {
        tag("LIST");
        u32(3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // odd size, padded
    }
    tag("fmt ");
    u32(extensible ? 40 : 16);
    u16(extensible ? 0xFFFE : format);
    u16(channels);
    u32(rate);
    u32(rate * channels * bits / 8);
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(bits);
    if (extensible) {
        u16(22);
        u16(bits);
        u32(3);
        u16(format);
        b.insert(b.end(), 14, 0);
    }
    tag("data");
    u32(static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    const uint32_t riff = static_cast<uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

inline float Left(const std::vector<float>& b, int32_t frame) { return b[static_cast<std::size_t>(2 * frame)]; }
inline float Right(const std::vector<float>& b, int32_t frame) { return b[static_cast<std::size_t>(2 * frame + 1)]; }

}  // namespace audiotest
