/*
 * Runs the sound components against a test rig whose world is stepped by hand and whose output is
 * rendered into buffers, so cooldowns and delays can be checked to the frame. Results are read in
 * three ways: the number of voices in flight, the properties left on the audio source, and the
 * first audible sample of a rendered block. Clips and mixer groups are named by asset path, so the
 * asset root must point at the source tree while a test runs. One test works on collision events
 * alone and plays nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroupRef.h"
#include "engine/content/AssetDirectory.h"
#include "engine/core/Random.h"
#include "engine/render/components/ParticleSystem.h"
#include "engine/testing/SourceTree.h"
#include "library/effects/Audio.h"
#include "library/effects/AudioFromParticleCollision.h"
#include "library/effects/AudioPlayer.h"
#include "library/effects/AudioSourcePlus.h"
#include "tests/engine/audio/AudioTestSupport.h"

using engine::AudioSource;
using engine::Vector2;
using namespace library;

namespace {

std::filesystem::path Assets() { return engine::testing::SourceTree() / "assets"; }

// Naming a group here does not check that a source exists for it; the player test relies on that
// when it asks for "Master".
engine::AudioMixerGroupRef Group(std::string name) {
    engine::AudioMixerGroupRef ref;
    ref.mixer = engine::AssetRef<engine::AudioMixerAsset>("Audio/Game");
    ref.group = std::move(name);
    return ref;
}

// The first stereo frame that is not silent, or -1.
int FirstSound(const std::vector<float>& interleaved) {
    // Samples alternate between left and right, so index i belongs to frame i / 2: a first loud
    // sample at index 48001 is frame 24000. Values up to 1e-4 count as silence.
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        if (std::fabs(interleaved[i]) > 1e-4f) return static_cast<int>(i / 2);
    return -1;
}

// GoogleTest builds a new fixture for each test, so voice counts start from a new rig. The rig is
// constructed before SetUp and destroyed after TearDown, so it also lives outside the span in
// which the asset root is set.
class AudioComponentsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::AssetDirectory::SetRoot(Assets()); }
    void TearDown() override { engine::AssetDirectory::ResetRoot(); }

    // Each call makes another object, and the world owns the component behind the returned
    // reference. The clips are added after the component exists, so it is created with whatever
    // list it has by default.
    AudioSourcePlus& Plus(std::vector<std::string> clips = {"Sounds/Pickup", "Sounds/Malus", "Sounds/Gear"}) {
        auto& plus = rig.world.Create("Speaker").AddComponent<AudioSourcePlus>();
        for (std::string& c : clips) plus.AudioClips.emplace_back(std::move(c));
        return plus;
    }

    audiotest::AudioRig rig;
};

TEST_F(AudioComponentsTest, PlaysCloserThanTheCooldownAreDroppedAndEnablingClearsIt) {
    AudioSourcePlus& plus = Plus();
    plus.PlayOneShot = true;
    ASSERT_NE(plus.Source.Get(), nullptr) << "the source is taken (or made) at creation";
    EXPECT_FALSE(plus.Source->PlayOnCreate());
    rig.world.Step();  // the world's first frame has no length
    plus.PlayRandomized();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 1u);
    rig.world.Step(0.1);
    plus.PlayRandomized();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 1u) << "0.1 s after the first: inside the 0.15 s cooldown";
    // The steps add up to 0.2 s since the accepted play. This also shows that the dropped play did
    // not restart the cooldown, or only 0.1 s would have passed.
    rig.world.Step(0.1);
    plus.PlayRandomized();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 2u) << "0.2 s after the first";
    plus.PlayRandomized();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 2u);
    plus.ResetCooldown();
    plus.PlayRandomized();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 3u);
    // No step lies between these calls, so the fourth voice can only come from enabling having
    // cleared the cooldown.
    plus.SetEnabled(false);
    plus.SetEnabled(true);
    plus.PlayRandomized();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 4u);

    AudioSourcePlus& silent = Plus({});
    silent.PlayRandomized();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 4u) << "no clips: silent";
}

TEST_F(AudioComponentsTest, ClipPitchAndPanAreDrawnFromTheirRangesOnTheSeededSource) {
    AudioSourcePlus& plus = Plus();
    // The plays below follow each other without a step, so a cooldown would drop the later ones.
    plus.Cooldown = 0;
    plus.Pitch = Vector2(0.5f, 1.5f);
    plus.StereoPan = Vector2(-1, 1);
    const auto draw = [&](int n) {
        std::vector<float> pitches;
        std::set<std::string> clips;
        // Seeding inside the lambda makes both runs start from the same generator state, which the
        // comparison of their pitches needs.
        engine::Random::InitState(42);
        for (int i = 0; i < n; ++i) {
            plus.PlayRandomized();
            AudioSource& s = *plus.Source;
            pitches.push_back(s.Pitch());
            EXPECT_GE(s.Pitch(), 0.5f);
            EXPECT_LE(s.Pitch(), 1.5f);
            EXPECT_GE(s.PanStereo(), -1.0f);
            EXPECT_LE(s.PanStereo(), 1.0f);
            if (s.Clip() == nullptr) {
                // The fatal ASSERT macros only work in functions returning void; this lambda
                // returns the pitches, so it records the failure and skips the name lookup.
                ADD_FAILURE() << "play " << i << " has no clip";
                continue;
            }
            clips.insert(s.Clip()->Name());
        }
        EXPECT_EQ(clips.size(), 3u) << "every clip comes round";
        return pitches;
    };
    const std::vector<float> first = draw(60);
    EXPECT_EQ(draw(60), first) << "the same seed, the same sounds";
    // A constant pitch would also pass the comparison of the two runs, so the extremes must
    // differ.
    EXPECT_NE(*std::min_element(first.begin(), first.end()), *std::max_element(first.begin(), first.end()));
}

TEST_F(AudioComponentsTest, APlainPlayWaitsItsDelayAndAOneShotIgnoresIt) {
    AudioSourcePlus& plus = Plus({"Sounds/Pickup"});
    // With both ends equal, the drawn delay is 0.5 s whatever the generator gives.
    plus.Delay = Vector2(0.5f, 0.5f);
    plus.PlayRandomized();
    EXPECT_TRUE(plus.Source->IsPlaying());
    std::vector<float> heard;
    // 60 blocks of 480 frames are 28800 frames, or 0.6 s at 48 kHz, enough to get past the 24000
    // frames of delay.
    for (int i = 0; i < 60; ++i) {
        const auto b = rig.Render(480);
        heard.insert(heard.end(), b.begin(), b.end());
    }
    const int start = FirstSound(heard);
    EXPECT_GE(start, 24000) << "half a second at 48 kHz";
    // One block, 10 ms, is the lateness allowed.
    EXPECT_LT(start, 24000 + 480);

    // The first voice is stopped so that its samples cannot be taken for the one-shot's, and the
    // cooldown is cleared so that the second play is not dropped.
    plus.Source->Stop();
    plus.PlayOneShot = true;
    plus.ResetCooldown();
    plus.PlayRandomized();
    const int oneShot = FirstSound(rig.Render(4800));
    // FirstSound gives -1 for silence, so this bound catches a one-shot that was never heard.
    EXPECT_GE(oneShot, 0);
    EXPECT_LT(oneShot, 480);
}

TEST_F(AudioComponentsTest, AudioHasOneSourcePerGroupAndPlayersUseIt) {
    Audio& audio = Audio::Instance();
    // The template's groups, in its order: the jingles are the levels' players.
    const char* names[] = {"Music", "Effects", "UI", "Jingles"};
    // The loop below indexes the sources by the length of names, so a differing count has to end
    // the test here.
    ASSERT_EQ(audio.AudioSources().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        AudioSource* s = audio.AudioSources()[i].Get();
        ASSERT_NE(s, nullptr);
        ASSERT_NE(s->OutputGroup(), nullptr);
        EXPECT_EQ(s->OutputGroup()->Name(), names[i]);
        EXPECT_EQ(audio[s->OutputGroup()], s);
    }
    const auto other = engine::AudioMixer::Create("Other");
    EXPECT_EQ(audio[other->Master().get()], nullptr) << "a group that is not listed";
    EXPECT_EQ(audio[nullptr], nullptr);

    auto& player = rig.world.Create("Button").AddComponent<AudioPlayer>();
    player.AudioClip = engine::AssetRef<engine::AudioClipAsset>("Sounds/Pickup");
    player.OutputAudioMixerGroup = Group("UI");
    player.VolumeScale = 0.5f;
    player.PlayOneShot();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 1u);
    // The missing source must be reported in the log and add no voice, so the count stays at the
    // one from the "UI" play.
    player.OutputAudioMixerGroup = Group("Master");
    player.PlayOneShot();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 1u);
    EXPECT_TRUE(rig.world.HasLogContaining("has no source for the mixer group \"Master\""));
}

TEST_F(AudioComponentsTest, ParticleCollisionsAreLouderForFasterParticles) {
    struct Case {
        std::vector<float> speeds;
        std::optional<float> volume;
    };
    // The volumes equal (speed / 10) squared for the fastest particle: 5 gives 0.25, 20 gives 4,
    // and 1, 3, 2 give 0.09 from the 3. A lone 0.9 and an empty list give no volume, which is not
    // the same as a volume of 0.
    const Case cases[] = {{{5}, 0.25f}, {{0.9f}, std::nullopt}, {{20}, 4.0f}, {{1, 3, 2}, 0.09f}, {{}, std::nullopt}};
    for (const Case& c : cases) {
        std::vector<engine::ParticleCollisionEvent> events;
        for (float s : c.speeds) events.push_back({{}, {}, engine::Vector3(0, -s, 0), {}});
        const std::optional<float> v = AudioFromParticleCollision::VolumeScaleOf(events);
        ASSERT_EQ(v.has_value(), c.volume.has_value()) << c.speeds.size();
        if (v) {
            EXPECT_NEAR(*v, *c.volume, 1e-5f);
        }
    }
}

TEST_F(AudioComponentsTest, ParticleSoundsLastTheirDurationAfterEachEnabling) {
    engine::SceneObject& o = rig.world.Create("Sparks");
    auto& particles = o.AddComponent<engine::ParticleSystem>();
    o.AddComponent<AudioSourcePlus>();
    auto& sounds = o.AddComponent<AudioFromParticleCollision>();
    EXPECT_TRUE(particles.Collision().sendCollisionMessages);
    engine::SceneObject& floor = rig.world.Create("Floor");
    rig.world.StepSeconds(1.0);
    sounds.OnParticleCollision(floor);
    EXPECT_TRUE(particles.Collision().sendCollisionMessages) << "within the 2 s";
    // 1.0 s + 1.1 s = 2.1 s since the component was added, so the next collision falls outside the
    // 2 s.
    rig.world.StepSeconds(1.1);
    sounds.OnParticleCollision(floor);
    EXPECT_FALSE(particles.Collision().sendCollisionMessages) << "past the 2 s";
    // Enabling again starts a new period and switches the messages back on; disabling switches
    // them off without waiting for a collision.
    sounds.SetEnabled(false);
    sounds.SetEnabled(true);
    EXPECT_TRUE(particles.Collision().sendCollisionMessages);
    sounds.SetEnabled(false);
    EXPECT_FALSE(particles.Collision().sendCollisionMessages);
}

}  // namespace
