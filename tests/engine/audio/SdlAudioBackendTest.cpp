#include "engine/audio/SdlAudioBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace engine;

namespace {

// The device path end to end, on SDL's silent "dummy" driver: SDL's audio thread pulls buffers
// from the renderer, and a played clip ends and is reported back without the main thread waiting.
TEST(SdlAudioBackend, MixesOnSdlsThreadAndReportsTheEndOfASound) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine::testing::TestWorld world;
    auto& audio = AudioSystem::Of(world.GetWorld());
    auto backend = std::make_unique<SdlAudioBackend>(48000, 256);
    SdlAudioBackend* sdl = backend.get();
    audio.SetBackend(std::move(backend));
    if (&audio.Backend() != sdl) GTEST_SKIP() << "no SDL audio device here";

    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(audiotest::Level(0.5f, 480));  // 10 ms
    source.Play();
    audio.Flush();
    // Not a timing check: a generous bound so that a broken device path fails instead of hanging.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (source.IsPlaying() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_GT(sdl->BuffersRendered(), 0u);

    // The main thread keeps changing things while the device mixes; every voice it started still
    // ends and is handed back (none lost between the threads).
    const auto blip = audiotest::Level(0.1f, 96);
    for (int i = 0; i < 2000; ++i) {
        source.PlayOneShot(blip, 0.5f);
        source.SetPitch(0.5f + static_cast<float>(i % 5) * 0.25f);
        source.SetPanStereo(static_cast<float>(i % 3) - 1.0f);
        if (i % 7 == 0) source.Stop();
        if (i % 50 == 0) audio.Flush();
    }
    const auto drainBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (audio.VoicesInFlight() > 0 && std::chrono::steady_clock::now() < drainBy) {
        audio.Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(audio.VoicesInFlight(), 0u);
    audio.SetBackend(nullptr);  // closes the device
}

}  // namespace
