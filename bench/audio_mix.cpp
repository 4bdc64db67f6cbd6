// The audio thread's budget: mixing 32 voices with pitch (resampling, clips at another rate than
// the output) and stereo pan into one 10 ms buffer, as a share of the 10 ms the buffer lasts
// (goal <= 2 %).
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "BenchSupport.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioRenderer.h"

namespace {

using namespace engine;

constexpr int32_t Rate = 48000;
// 48000 / 100 gives 480 frames, so the interleaved stereo output buffer holds 960 floats.
constexpr int32_t BufferFrames = Rate / 100;  // 10 ms
constexpr int Voices = 32;

void Mix32Voices(benchmark::State& state) {
    AudioRenderer renderer(Rate);
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (int v = 0; v < Voices; ++v) {
        // Half mono, half stereo, at 44.1 kHz: every voice resamples.
        const int32_t channels = v % 2 == 0 ? 1 : 2;
        // One second of interleaved samples: 44100 floats for mono, 88200 for stereo.
        std::vector<float> samples(static_cast<std::size_t>(44100 * channels));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.2f * std::sin(0.01f * static_cast<float>(i) * static_cast<float>(v + 1));
        clips.push_back(std::make_shared<AudioClip>("v", channels, 44100, std::move(samples)));
        AudioRenderer::Command params;
        params.kind = AudioRenderer::Command::Kind::Params;
        params.source = v;
        // Runs from 0.8 at voice 0 to 1.1875 at voice 31, so the voices step through their clips
        // at different speeds.
        params.params.pitch = 0.8f + 0.4f * static_cast<float>(v) / Voices;
        // Dividing by Voices - 1 makes the ends exact: voice 0 gets -1 and voice 31 gets 1.
        params.params.pan = -1.0f + 2.0f * static_cast<float>(v) / (Voices - 1);
        params.params.volume = 0.5f;
        // The clips last about a second, so without looping voices would run out during a longer
        // measurement.
        params.params.loop = true;
        renderer.Post(params);
        AudioRenderer::Command play;
        play.kind = AudioRenderer::Command::Kind::PlayMain;
        play.source = v;
        play.voice = static_cast<uint32_t>(v + 1);
        // A raw pointer: clips owns the audio and must keep it while Render runs. Growing the
        // vector moves only the shared_ptrs, so earlier pointers stay valid.
        play.clip = clips.back().get();
        renderer.Post(play);
    }
    std::vector<float> out(static_cast<std::size_t>(BufferFrames) * 2);
    // Rendered once before the clock starts, so the voice count can be checked and this first
    // buffer stays out of the timing.
    renderer.Render(out.data(), BufferFrames);
    if (renderer.ActiveVoices() != Voices) state.SkipWithError("not every voice is playing");

    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        renderer.Render(out.data(), BufferFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perBuffer = seconds / static_cast<double>(state.iterations());
    // For example, 0.0001 s per buffer gives 1 percent.
    state.counters["percent_of_10ms"] = 100.0 * perBuffer / 0.010;  // goal: 2 or less
    state.counters["voices"] = renderer.ActiveVoices();
}
BENCHMARK(Mix32Voices);

}  // namespace

int main(int argc, char** argv) {
    // The cast avoids an integer division that would yield 0: 480 / 48000.0 is 0.01 s, and 0.02 of
    // that allows 0.2 ms per buffer.
    return bench::RunWithRatios(argc, argv,
                                {{"mixing 32 voices / the 10 ms the buffer lasts", "Mix32Voices",
                                  bench::Side::Fixed(BufferFrames / static_cast<double>(Rate)), 0.02}});
}
