#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioTone.h"

namespace engine {

// Sound data: mono or stereo frames of float samples (interleaved) at the clip's own rate; the
// mixer converts rates while it plays. Clips are immutable once made and shared by every source
// (and the audio thread) that plays them.
class AudioClip {
public:
    // Throws ArgumentError for a channel count other than 1 or 2, a rate outside 1000..384000, a
    // sample count that is not a whole number of frames, or a non-finite sample.
    AudioClip(std::string name, int32_t channels, int32_t sampleRate, std::vector<float> samples);

    const std::string& Name() const { return _name; }
    int32_t Channels() const { return _channels; }
    int32_t SampleRate() const { return _sampleRate; }
    int64_t Frames() const { return static_cast<int64_t>(_samples.size()) / _channels; }
    float Length() const { return static_cast<float>(static_cast<double>(Frames()) / _sampleRate); }
    const std::vector<float>& Samples() const { return _samples; }

    // RIFF/WAVE with integer PCM of 8, 16, 24 or 32 bits or float of 32 or 64 bits (plain or
    // extensible format), one or two channels. Anything else, or a broken file, is a ParseError
    // naming the file, the byte offset and the problem.
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& path);
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string name,
                                              std::string_view sourceName = {});
    // Mono clips of generated notes, mixed at their start times; the clip ends with the last note.
    // Throws ArgumentError for a non-positive frequency or duration, or a negative start.
    static std::shared_ptr<AudioClip> CreateTone(std::string name, const AudioTone& tone, int32_t sampleRate = 44100);
    static std::shared_ptr<AudioClip> CreateTones(std::string name, std::span<const AudioTone> tones,
                                                  int32_t sampleRate = 44100);

private:
    std::string _name;
    int32_t _channels;
    int32_t _sampleRate;
    std::vector<float> _samples;
};

}  // namespace engine
