/*
 * Tests how AudioClip gets its samples: decoded from WAV bytes, or synthesized from AudioTone
 * notes. The WAV tests build their input in memory with Wav, and one writes it to disk to go
 * through LoadWav as well. The tone test judges the sound by measurement, counting zero crossings
 * for pitch and taking peaks for level, so it does not depend on exact sample values in mid-note.
 */
#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/testing/TestWorld.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace engine;
using audiotest::Wav;

namespace {

// Sample bytes are little-endian and scaled to -1..1. In 16 bits, 00 40 is 16384 / 32768 = 0.5;
// 8-bit data is unsigned around 128, so C0 gives (192 - 128) / 128 = 0.5 and 00 gives -1; in 24
// bits, 00 00 E0 is negative and gives -0.25.
TEST(AudioClipWav, ReadsEveryIntegerAndFloatLayoutToTheSameSamples) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int32_t channels;
        std::vector<float> samples;
    };
    float f[2] = {0.25f, -0.75f};
    std::vector<uint8_t> floatBytes(8);
    std::memcpy(floatBytes.data(), f, 8);
    const Case cases[] = {
        {"16-bit stereo", Wav(1, 2, 44100, 16, {0x00, 0x40, 0x00, 0xC0}), 2, {0.5f, -0.5f}},
        {"8-bit mono", Wav(1, 1, 8000, 8, {0x80, 0xC0, 0x00}), 1, {0.0f, 0.5f, -1.0f}},
        {"24-bit mono", Wav(1, 1, 48000, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xE0}), 1, {0.5f, -0.25f}},
        {"32-bit int", Wav(1, 1, 48000, 32, {0x00, 0x00, 0x00, 0x40}), 1, {0.5f}},
        {"float, extensible, extra chunk", Wav(3, 2, 48000, 32, floatBytes, true, true), 2, {0.25f, -0.75f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto clip = AudioClip::FromWav(k.file, "clip");
        EXPECT_EQ(clip->Channels(), k.channels);
        ASSERT_EQ(clip->Samples().size(), k.samples.size());
        for (std::size_t i = 0; i < k.samples.size(); ++i) EXPECT_FLOAT_EQ(clip->Samples()[i], k.samples[i]);
    }
    EXPECT_EQ(AudioClip::FromWav(cases[0].file, "x")->SampleRate(), 44100);
}

TEST(AudioClipWav, BrokenOrUnsupportedFilesNameTheProblem) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const char* problem;
    };
    std::vector<uint8_t> truncated = Wav(1, 1, 48000, 16, {1, 2, 3, 4});
    // The header still claims 4 data bytes while 2 are left, which is the mismatch the reader has
    // to notice.
    truncated.resize(truncated.size() - 2);
    std::vector<uint8_t> notRiff = Wav(1, 1, 48000, 16, {1, 2});
    notRiff[0] = 'X';
    const Case cases[] = {
        {"not RIFF", notRiff, "not a RIFF/WAVE file"},
        {"data cut short", truncated, "the data chunk claims 4 bytes"},
        {"ADPCM", Wav(2, 1, 48000, 4, {1, 2}), "sample format 2 is not supported"},
        {"three channels", Wav(1, 3, 48000, 16, {0, 0, 0, 0, 0, 0}), "3 channels"},
        {"12 bits", Wav(1, 1, 48000, 12, {0, 0}), "12-bit integer samples"},
        {"empty", {}, "not a RIFF/WAVE file"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        try {
            // The third argument is the source name the error must carry; it differs from the clip
            // name, so mixing up the two would show.
            AudioClip::FromWav(k.file, "clip", "sounds/punch.wav");
            ADD_FAILURE() << "read";
        } catch (const ParseError& e) {
            EXPECT_EQ(e.Source(), "sounds/punch.wav");
            EXPECT_NE(e.Problem().find(k.problem), std::string::npos) << e.what();
            // rfind with position 0 matches at the start alone, so this requires the location to
            // begin with a byte offset.
            EXPECT_EQ(e.Location().rfind("byte ", 0), 0u) << e.what();
        }
    }
}

TEST(AudioClipWav, LoadsFromAFileNamedAfterIt) {
    engine::testing::TestWorld world;
    const auto path = world.DataFolder() / "pickup.wav";
    const auto bytes = Wav(1, 1, 22050, 16, {0x00, 0x20, 0x00, 0x20});
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // LoadWav opens the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const auto clip = AudioClip::LoadWav(path);
    EXPECT_EQ(clip->Name(), "pickup");
    EXPECT_EQ(clip->Frames(), 2);
    EXPECT_FLOAT_EQ(clip->Samples()[1], 0.25f);
    // A file that cannot be opened is reported with the same error type as one that cannot be
    // decoded.
    EXPECT_THROW(AudioClip::LoadWav(world.DataFolder() / "missing.wav"), ParseError);
}

// Counts sign changes between neighbours in [from, to). Zero counts as positive, so -1, 0, 1 is
// one crossing and not two. The caller must keep to within the sample count.
int ZeroCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
    int n = 0;
    for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
    return n;
}

TEST(AudioClipTones, NotesHaveTheirPitchLengthLevelAndEnvelope) {
    AudioTone tone;
    tone.frequency = 1000;
    tone.duration = 0.1f;
    tone.volume = 0.8f;
    tone.attack = 0.01f;
    tone.release = 0.02f;
    const auto clip = AudioClip::CreateTone("beep", tone, 48000);
    const auto& s = clip->Samples();
    EXPECT_EQ(clip->Frames(), 4800);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_NEAR(s.back(), 0.0f, 1e-6f);
    // 1 kHz crosses zero twice per millisecond: 40 times in the steady 20 ms from 30 to 50 ms.
    EXPECT_NEAR(ZeroCrossings(s, 1440, 2400), 40, 1);
    float peak = 0;
    // At 48 kHz the attack ends at sample 480 and the release starts at 4800 - 960 = 3840, so
    // samples 1440 to 2400 hold the full level.
    for (std::size_t i = 1440; i < 2400; ++i) peak = std::max(peak, std::fabs(s[i]));
    EXPECT_NEAR(peak, 0.8f, 0.01f);
    // Halfway through the attack the level is about half.
    float early = 0;
    // The 80 samples span more than one 48-sample period, so a wave peak falls inside. With a
    // linear rise the last one, near sample 276, reaches 276 / 480 x 0.8 = 0.46.
    for (std::size_t i = 200; i < 280; ++i) early = std::max(early, std::fabs(s[i]));
    EXPECT_NEAR(early, 0.45f, 0.06f);

    // A glide ends near its end frequency; notes mix at their start times.
    AudioTone glide = tone;
    glide.frequency = 500;
    glide.endFrequency = 2000;
    glide.duration = 0.5f;
    glide.release = 0;
    AudioTone later = tone;
    later.start = 0.6f;
    const AudioTone both[] = {glide, later};
    const auto mixed = AudioClip::CreateTones("pickup", both, 48000);
    // The later note ends last, at 0.6 + 0.1 = 0.7 s, and sets the length: 33600 frames. The glide
    // stops at frame 24000 and the second note starts at 28800, so frame 26000 is silent.
    EXPECT_EQ(mixed->Frames(), 48000 * 7 / 10);
    EXPECT_NEAR(ZeroCrossings(mixed->Samples(), 0, 2400), 50, 3);         // ~500 Hz at first
    // A steady 2 kHz would cross 200 times in these 50 ms; the lower count allows for a pitch that
    // is still rising.
    EXPECT_NEAR(ZeroCrossings(mixed->Samples(), 21600, 24000), 190, 10);  // ~2 kHz at the end
    EXPECT_EQ(mixed->Samples()[26000], 0.0f);                             // the gap between the notes
    tone.frequency = 0;
    EXPECT_THROW(AudioClip::CreateTone("bad", tone), ArgumentError);
}

}  // namespace
