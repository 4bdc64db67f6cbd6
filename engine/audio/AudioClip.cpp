/*
 * Builds clips from WAV bytes or from generated tones, both ending in the constructor, which
 * checks the result. A WAV is walked chunk by chunk: the format chunk sets how the data chunk is
 * decoded, so it must come first, and each sample becomes a float of about -1 to 1. Tones are
 * measured first to size the buffer, then added into it one after another and clamped at the end.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/math/Math.h"

namespace engine {

// The checks run after the members are set, and the messages use _name because the parameter has
// already been moved from.
AudioClip::AudioClip(std::string name, int32_t channels, int32_t sampleRate, std::vector<float> samples)
    : _name(std::move(name)), _channels(channels), _sampleRate(sampleRate), _samples(std::move(samples)) {
    if (channels != 1 && channels != 2)
        throw ArgumentError(fmt::format("AudioClip \"{}\": {} channels; clips are mono or stereo", _name, channels));
    if (sampleRate < 1000 || sampleRate > 384000)
        throw ArgumentError(fmt::format("AudioClip \"{}\": a sample rate of {} Hz is not usable", _name, sampleRate));
    // Relies on the channel check above to rule out a zero divisor. Five stereo samples throw; an
    // empty clip passes with 0 frames.
    if (_samples.size() % static_cast<std::size_t>(channels) != 0)
        throw ArgumentError(fmt::format("AudioClip \"{}\": {} samples do not make whole frames of {} channels", _name,
                                        _samples.size(), channels));
    for (std::size_t i = 0; i < _samples.size(); ++i)
        if (!std::isfinite(_samples[i]))
            throw ArgumentError(fmt::format("AudioClip \"{}\": sample {} is not a number", _name, i));
}

// ---------------------------------------------------------------- WAV

namespace {

// Little-endian reads over bytes it does not own, so the buffer must outlive the reader. U32, U16
// and Tag check their range through Need and report the failing offset as a ParseError.
class WavReader {
public:
    WavReader(std::span<const uint8_t> bytes, std::string source) : _bytes(bytes), _source(std::move(source)) {}

    [[noreturn]] void Fail(std::size_t at, const std::string& problem) const {
        throw ParseError(_source, fmt::format("byte {}", at), problem);
    }
    uint32_t U32(std::size_t at) const {
        Need(at, 4);
        // Assembled by shifts, so the host's byte order does not matter: 44 AC 00 00 (hex) reads
        // as 44100.
        return static_cast<uint32_t>(_bytes[at]) | static_cast<uint32_t>(_bytes[at + 1]) << 8 |
               static_cast<uint32_t>(_bytes[at + 2]) << 16 | static_cast<uint32_t>(_bytes[at + 3]) << 24;
    }
    uint16_t U16(std::size_t at) const {
        Need(at, 2);
        return static_cast<uint16_t>(_bytes[at] | _bytes[at + 1] << 8);
    }
    bool Tag(std::size_t at, const char* tag) const {
        Need(at, 4);
        return std::memcmp(&_bytes[at], tag, 4) == 0;
    }
    void Need(std::size_t at, std::size_t count) const {
        if (at + count > _bytes.size())
            Fail(at, fmt::format("the file ends after {} bytes where {} more were expected", _bytes.size(),
                                 at + count - _bytes.size()));
    }
    std::size_t Size() const { return _bytes.size(); }
    // Unlike the other reads this one has no range check; the caller must have checked the whole
    // block first.
    const uint8_t* At(std::size_t at) const { return _bytes.data() + at; }

private:
    std::span<const uint8_t> _bytes;
    std::string _source;
};

// Decodes one sample at p, which must have bits / 8 readable bytes. FromWav has already limited
// the format and width, so the fall-through cases are 64-bit float and 32-bit integer.
float Sample(const uint8_t* p, uint16_t format, uint16_t bits) {
    if (format == 3) {
        if (bits == 32) {
            float f;
            uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            std::memcpy(&f, &u, 4);
            return f;
        }
        uint64_t u = 0;
        for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
        double d;
        std::memcpy(&d, &u, 8);
        return static_cast<float>(d);
    }
    switch (bits) {
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;  // 8-bit WAV is unsigned
        // The cast to int16_t restores the sign: bytes 00 80 (hex) give -32768, hence -1.0. The
        // largest positive value lands just below 1.0.
        case 16: return static_cast<float>(static_cast<int16_t>(p[0] | p[1] << 8)) / 32768.0f;
        case 24: {
            int32_t v = p[0] | p[1] << 8 | p[2] << 16;
            // Extends the sign from bit 23 by hand, as there is no 24-bit type: FF FF FF (hex) is
            // 16777215, less 16777216 gives -1.
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        default: {
            const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            return static_cast<float>(static_cast<double>(static_cast<int32_t>(u)) / 2147483648.0);
        }
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string name,
                                              std::string_view sourceName) {
    const WavReader r(bytes, sourceName.empty() ? name : std::string(sourceName));
    // The size test comes first so that a tiny file gets this message rather than one from Need.
    if (bytes.size() < 12 || !r.Tag(0, "RIFF") || !r.Tag(8, "WAVE")) r.Fail(0, "not a RIFF/WAVE file");

    bool haveFormat = false;
    uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    std::size_t at = 12;
    // Each chunk has an 8-byte header of tag and size. Fewer than 8 bytes left over at the end are
    // ignored, and chunks with other tags are skipped.
    while (at + 8 <= r.Size()) {
        const uint32_t size = r.U32(at + 4);
        const std::size_t body = at + 8;
        if (r.Tag(at, "fmt ")) {
            if (size < 16) r.Fail(at, fmt::format("the format chunk holds {} bytes, fewer than 16", size));
            // Covers the whole chunk, including the extensible part read below.
            r.Need(body, size);
            format = r.U16(body);
            channels = r.U16(body + 2);
            rate = r.U32(body + 4);
            blockAlign = r.U16(body + 12);
            bits = r.U16(body + 14);
            if (format == 0xFFFE) {  // extensible: the real format is the sub-format's first two bytes
                if (size < 40) r.Fail(at, "the extensible format chunk is shorter than 40 bytes");
                format = r.U16(body + 24);
            }
            haveFormat = true;
        } else if (r.Tag(at, "data")) {
            if (!haveFormat) r.Fail(at, "the data chunk comes before the format chunk");
            if (format != 1 && format != 3)
                r.Fail(12, fmt::format("sample format {} is not supported (integer PCM or float only)", format));
            const bool bitsOk =
                format == 1 ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
            if (!bitsOk)
                r.Fail(12, fmt::format("{}-bit {} samples are not supported", bits, format == 1 ? "integer" : "float"));
            if (channels != 1 && channels != 2)
                r.Fail(12, fmt::format("{} channels; clips are mono or stereo", channels));
            // Also guarantees a non-zero divisor for the frame count below. 16-bit stereo must
            // have blocks of 2 * 2 = 4 bytes.
            if (blockAlign != channels * (bits / 8))
                r.Fail(12, fmt::format("a block of {} bytes does not fit {} channels of {} bits", blockAlign, channels,
                                       bits));
            // This check is what allows the unchecked At calls in the sample loop.
            if (body + size > r.Size())
                r.Fail(at, fmt::format("the data chunk claims {} bytes; the file holds {} after it", size,
                                       r.Size() - body));
            // Rounds down, dropping a partial last frame: 10 bytes in blocks of 4 make 2 frames.
            const std::size_t frames = size / blockAlign;
            std::vector<float> samples(frames * channels);
            const std::size_t step = bits / 8;
            for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = Sample(r.At(body + i * step), format, bits);
            if (rate < 1000 || rate > 384000) r.Fail(12, fmt::format("a sample rate of {} Hz is not usable", rate));
            return std::make_shared<AudioClip>(std::move(name), channels, static_cast<int32_t>(rate),
                                               std::move(samples));
        }
        // A 5-byte chunk at 12 has its body at 20, so the next header is at 20 + 5 + 1 = 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    r.Fail(r.Size(), haveFormat ? "there is no data chunk" : "there is no format chunk");
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ParseError(path.string(), "", "the file cannot be opened");
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FromWav(bytes, path.stem().string(), path.string());
}

// ---------------------------------------------------------------- tones

std::shared_ptr<AudioClip> AudioClip::CreateTone(std::string name, const AudioTone& tone, int32_t sampleRate) {
    return CreateTones(std::move(name), std::span<const AudioTone>(&tone, 1), sampleRate);
}

std::shared_ptr<AudioClip> AudioClip::CreateTones(std::string name, std::span<const AudioTone> tones,
                                                  int32_t sampleRate) {
    // Repeats the constructor's check because the rate is used to size the buffer before the
    // constructor runs.
    if (sampleRate < 1000 || sampleRate > 384000)
        throw ArgumentError(fmt::format("AudioClip \"{}\": a sample rate of {} Hz is not usable", name, sampleRate));
    int64_t end = 0;
    // Both passes use these two helpers, so the buffer length and the writing positions round
    // alike. At 44100 Hz, a start of 0.5 s is frame 22050.
    const auto firstFrame = [&](const AudioTone& t) {
        return static_cast<int64_t>(std::llround(static_cast<double>(t.start) * sampleRate));
    };
    const auto frameCount = [&](const AudioTone& t) {
        return static_cast<int64_t>(std::llround(static_cast<double>(t.duration) * sampleRate));
    };
    for (const AudioTone& t : tones) {
        // The negated comparisons also reject NaN. An endFrequency of 0 or below is allowed and
        // means no glide.
        if (!(t.frequency > 0) || !(t.duration > 0) || !(t.start >= 0) || !std::isfinite(t.frequency) ||
            !std::isfinite(t.duration) || !std::isfinite(t.start) || !std::isfinite(t.endFrequency))
            throw ArgumentError(
                fmt::format("AudioClip \"{}\": a tone needs a positive frequency and duration and a "
                            "start of 0 or later",
                            name));
        end = std::max(end, firstFrame(t) + frameCount(t));
    }
    std::vector<float> samples(static_cast<std::size_t>(end), 0.0f);
    for (const AudioTone& t : tones) {
        const int64_t first = firstFrame(t);
        const int64_t count = frameCount(t);
        const float f1 = t.endFrequency > 0 ? t.endFrequency : t.frequency;
        // Ramp lengths in frames, kept fractional: 0.01 s at 44100 Hz is 441. Negative times count
        // as no ramp.
        const double attack = std::max(0.0f, t.attack) * static_cast<double>(sampleRate);
        const double release = std::max(0.0f, t.release) * static_cast<double>(sampleRate);
        // Summed step by step rather than computed from time, so the wave stays continuous while
        // the frequency glides.
        double phase = 0;  // in cycles
        // The xorshift below would stay at 0 forever from a zero state. The same seed repeats the
        // same noise.
        uint32_t noise = t.seed == 0 ? 1u : t.seed;
        const float volume = Math::Clamp01(t.volume);
        for (int64_t i = 0; i < count && first + i < static_cast<int64_t>(samples.size()); ++i) {
            // Runs from 0 on the first frame to 1 on the last; a one-frame tone avoids dividing by
            // zero.
            const double u = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
            // Glides move by equal ratios per second, the way a pitch bend sounds even.
            const double f = t.frequency * std::pow(static_cast<double>(f1) / t.frequency, u);
            const double p = phase - std::floor(phase);
            double v = 0;
            switch (t.wave) {
                case AudioTone::Wave::Sine: v = std::sin(2.0 * 3.14159265358979323846 * p); break;
                case AudioTone::Wave::Square: v = p < 0.5 ? 1.0 : -1.0; break;
                // Rises from -1 at p = 0 to 1 at p = 0.5, then falls back to -1.
                case AudioTone::Wave::Triangle: v = p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p; break;
                case AudioTone::Wave::Saw: v = 2.0 * p - 1.0; break;
                case AudioTone::Wave::Noise:
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    v = static_cast<double>(noise) / 2147483648.0 - 1.0;
                    break;
            }
            double envelope = 1;
            if (attack > 0 && static_cast<double>(i) < attack) envelope = static_cast<double>(i) / attack;
            const double left = static_cast<double>(count - 1 - i);
            // The smaller ramp wins where attack and release overlap in a short tone. With a
            // release, the last frame has left = 0 and is silent.
            if (release > 0 && left < release) envelope = std::min(envelope, left / release);
            // Adds rather than assigns, so overlapping tones mix.
            samples[static_cast<std::size_t>(first + i)] += static_cast<float>(v * envelope * volume);
            phase += f / sampleRate;
        }
    }
    // Clamped once after all tones are in: two overlapping peaks of 0.8 sum to 1.6 and become 1.0.
    for (float& s : samples) s = Math::Clamp(s, -1.0f, 1.0f);
    return std::make_shared<AudioClip>(std::move(name), 1, sampleRate, std::move(samples));
}

}  // namespace engine
