/*
 * Plays short synthetic clips through an AudioSource and checks the mixed samples themselves. Most
 * cases set a clip, start it and call rig.Render, which first flushes pending changes to the
 * renderer and then mixes exactly the frames asked for, so every expected number can be worked out
 * by frame. Constant clips read back as gains and ramp clips as positions in the clip. The closing
 * case uses a plain test world instead of the rig, where sound follows the world's own steps.
 */
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMixer.h"
#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace engine;
using namespace audiotest;

namespace {

class AudioSourceTest : public ::testing::Test {
protected:
    AudioRig rig;
    // Must stay below rig: members are initialised in order of declaration, and this one is
    // created inside rig's world.
    AudioSource& source = rig.Source();
};

// Each side's gain is 1 until the pan moves away from it, then falls linearly. Pan 0.5 leaves the
// right at 0.5 and halves the left to 0.25; pan -0.25 leaves three quarters on the right, 0.5 *
// 0.75 = 0.375. Pan 4 is expected to act like 1, while NaN is refused.
TEST_F(AudioSourceTest, PanFadesTheFarSideAndLeavesTheNearSideAtFullLevel) {
    struct Case {
        float pan, left, right;
    };
    source.SetClip(Level(0.5f, Rate));
    for (const Case k : {Case{0, 0.5f, 0.5f}, Case{1, 0, 0.5f}, Case{-1, 0.5f, 0}, Case{0.5f, 0.25f, 0.5f},
                         Case{-0.25f, 0.5f, 0.375f}, Case{4, 0, 0.5f}}) {
        SCOPED_TRACE(k.pan);
        source.SetPanStereo(k.pan);
        source.Play();
        const auto b = rig.Render(64);
        EXPECT_FLOAT_EQ(Left(b, 10), k.left);
        EXPECT_FLOAT_EQ(Right(b, 10), k.right);
        // Stopping makes the next case a new play, so its exact levels are expected as early as
        // frame 10, with no glide from the previous pan.
        source.Stop();
    }
    EXPECT_THROW(source.SetPanStereo(std::nanf("")), ArgumentOutOfRangeError);
}

TEST_F(AudioSourceTest, PitchResamplesTheClipAndChangesHowLongItPlays) {
    struct Case {
        float pitch;
        int32_t clipRate;
        int32_t heardFrames;  // output frames until the clip ends
    };
    // A 4800-frame ramp: at pitch p and clip rate r, output frame k reads clip position k p r / 48000.
    for (const Case k : {Case{1, Rate, 4800}, Case{2, Rate, 2400}, Case{0.5f, Rate, 9600}, Case{1, Rate / 2, 9600},
                         Case{1.5f, Rate / 2, 6400}}) {
        SCOPED_TRACE(::testing::Message() << k.pitch << " at " << k.clipRate);
        source.SetClip(Ramp(4800, k.clipRate));
        source.SetPitch(k.pitch);
        source.Play();
        // 12000 frames outlast the slowest case, 9600, so every pass ends its clip and the next
        // one begins from a stopped source.
        const auto b = rig.Render(12000);
        // Clip frames passed per output frame. Pitch 1.5 on a half-rate clip gives 0.75, so 4800
        // clip frames last 4800 / 0.75 = 6400 output frames.
        const double step = k.pitch * k.clipRate / static_cast<double>(Rate);
        // Positions between two samples must be interpolated: ramp samples lie 1/4800 apart, about
        // 0.0002, far more than the tolerance. The final frame is left out because it can fall
        // past the last sample; at pitch 0.5, frame 9599 reads position 4799.5, so it only gets
        // the looser check below.
        for (int32_t f : {0, 1, 333, k.heardFrames / 2, k.heardFrames - 2})
            EXPECT_NEAR(Left(b, f), f * step / 4800.0, 1e-5) << "frame " << f;
        EXPECT_GT(Left(b, k.heardFrames - 1), 0.99f);
        EXPECT_EQ(Left(b, k.heardFrames), 0.0f);
        EXPECT_FALSE(source.IsPlaying());
    }
    EXPECT_THROW(source.SetPitch(-1), ArgumentOutOfRangeError);
    EXPECT_THROW(source.SetPitch(3.5f), ArgumentOutOfRangeError);
}

TEST_F(AudioSourceTest, DelayedPlayStaysSilentForTheDelayAcrossBuffersThenPlays) {
    source.SetClip(Level(0.5f, Rate));
    source.PlayDelayed(0.5f);
    EXPECT_TRUE(source.IsPlaying());
    std::vector<float> heard;
    for (int i = 0; i < 60; ++i) {  // 0.6 s in buffers of 10 ms
        const auto b = rig.Render(480);
        heard.insert(heard.end(), b.begin(), b.end());
    }
    // The delay is 0.5 * 48000 = 24000 frames, or 50 of these buffers, so the clip must start
    // exactly with the first frame of the 51st. A source still waiting out its delay already
    // counts as playing.
    EXPECT_EQ(Left(heard, 23999), 0.0f);
    EXPECT_FLOAT_EQ(Left(heard, 24000), 0.5f);
    EXPECT_FLOAT_EQ(Right(heard, 28799), 0.5f);
    EXPECT_THROW(source.PlayDelayed(-1), ArgumentOutOfRangeError);
}

TEST_F(AudioSourceTest, OneShotsOverlapEachOtherAndTheMainClipUntilStop) {
    const auto blip = Level(0.5f, 480);  // 10 ms
    source.PlayOneShot(blip, 0.5f);
    auto b = rig.Render(240);
    EXPECT_FLOAT_EQ(Left(b, 0), 0.25f);
    // The first blip has 240 of its 480 frames left here. The next buffer therefore holds both for
    // frames 0 to 239, 0.25 + 0.25, and the second alone up to its end at frame 479.
    source.PlayOneShot(blip, 0.5f);
    b = rig.Render(480);
    EXPECT_FLOAT_EQ(Left(b, 0), 0.5f);  // both
    EXPECT_FLOAT_EQ(Left(b, 239), 0.5f);
    EXPECT_FLOAT_EQ(Left(b, 240), 0.25f);  // the first ended
    b = rig.Render(10);
    EXPECT_EQ(Left(b, 0), 0.0f);

    // A main clip does not cut a one-shot, nor a one-shot the main clip; Stop ends both.
    source.SetClip(Level(0.125f, Rate));
    source.SetLoop(true);
    source.Play();
    source.PlayOneShot(blip);
    b = rig.Render(10);
    // 0.125 from the loop plus 0.5 from the one-shot at its default scale.
    EXPECT_FLOAT_EQ(Left(b, 5), 0.625f);
    source.Play();  // restarts the main clip only
    b = rig.Render(10);
    // The blip is only 20 frames into its 480. A reading of 0.125 would mean Play cut it, and 0.75
    // that the old main voice went on beside the new one.
    EXPECT_FLOAT_EQ(Left(b, 5), 0.625f);
    source.Stop();
    b = rig.Render(10);
    EXPECT_EQ(Left(b, 5), 0.0f);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_THROW(source.PlayOneShot(blip, -1), ArgumentOutOfRangeError);
}

TEST_F(AudioSourceTest, LoopingClipPlaysOnUntilLoopIsSwitchedOff) {
    source.SetClip(Ramp(480));
    source.SetLoop(true);
    source.Play();
    auto b = rig.Render(480 * 3 + 100);
    // Three whole laps of 480 frames have passed, so this frame reads sample 50 of the fourth.
    EXPECT_NEAR(Left(b, 480 * 3 + 50), 50.0f / 480.0f, 1e-6f);
    EXPECT_TRUE(source.IsPlaying());
    // Playback stands at clip position 100, so the current lap has 380 frames left: frame 379 is
    // the last sample and frame 380 is silence. Switching the loop off lets the lap finish instead
    // of cutting it.
    source.SetLoop(false);
    b = rig.Render(480);
    EXPECT_NEAR(Left(b, 379), 479.0f / 480.0f, 1e-6f);
    EXPECT_EQ(Left(b, 380), 0.0f);
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioSourceTest, VolumeChangesGlideAcrossOneBufferInsteadOfJumping) {
    source.SetClip(Level(0.5f, Rate));
    source.Play();
    // Mixes one buffer at full volume first, so that the change has a level to glide from.
    rig.Render(100);
    source.SetVolume(0);
    const auto b = rig.Render(100);
    // The gain falls linearly and reaches its target on the buffer's last frame: frame n of 100
    // has gain 1 - (n + 1) / 100, giving 0.99 at frame 0, 0.5 at frame 49 and 0 at frame 99.
    EXPECT_NEAR(Left(b, 0), 0.5f * 0.99f, 1e-6f);
    EXPECT_NEAR(Left(b, 49), 0.25f, 1e-6f);
    EXPECT_NEAR(Left(b, 99), 0.0f, 1e-6f);
    EXPECT_EQ(Left(rig.Render(10), 0), 0.0f);
    EXPECT_TRUE(source.IsPlaying());  // silent, not stopped
}

TEST_F(AudioSourceTest, PauseHoldsThePlaceAndUnpauseGoesOnFromIt) {
    source.SetClip(Ramp(4800));
    source.Play();
    rig.Render(1000);
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    // These 500 frames pass while paused and must not move the position; the first frame after
    // UnPause reads sample 1000, not 1500.
    EXPECT_EQ(Left(rig.Render(500), 0), 0.0f);
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(Left(rig.Render(10), 0), 1000.0f / 4800.0f, 1e-6f);
}

TEST_F(AudioSourceTest, MixerGroupsScaleTheSourcesRoutedThroughThem) {
    auto mixer = AudioMixer::Create("Game");
    auto effects = mixer->AddGroup("Effects", *mixer->Master());
    // SetFloat below addresses the master volume by this exposed name, whereas the effects group
    // is set directly.
    mixer->ExposeVolume("Master", *mixer->Master());
    source.SetOutputGroup(effects);
    source.SetClip(Level(0.5f, Rate));
    source.SetLoop(true);
    source.Play();
    struct Case {
        float masterDb, effectsDb, level;
    };
    // The gain is 10^(dB / 20), and the gains of nested groups multiply: -6.0206 dB is one half,
    // so two of them turn 0.5 into 0.125. By the formula alone -80 dB would leave 0.00005, above
    // the tolerance, so that level has to count as full silence.
    for (const Case k :
         {Case{0, 0, 0.5f}, Case{-10, 0, 0.5f * 0.31622777f}, Case{-6.0206f, -6.0206f, 0.125f}, Case{-80, 0, 0}}) {
        SCOPED_TRACE(k.masterDb);
        ASSERT_TRUE(mixer->SetFloat("Master", k.masterDb));
        effects->SetVolumeDecibels(k.effectsDb);
        rig.Render(480);  // the change glides in over one buffer
        EXPECT_NEAR(Left(rig.Render(10), 5), k.level, 1e-5f);
    }
    // Routed nowhere, the mixer no longer applies.
    source.SetOutputGroup(nullptr);
    rig.Render(480);
    EXPECT_FLOAT_EQ(Left(rig.Render(10), 5), 0.5f);
}

TEST_F(AudioSourceTest, StoppingToRunStopsTheSoundAndNotRunningSourcesRefuseToPlay) {
    source.SetClip(Level(0.5f, Rate));
    source.Play();
    source.SetEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Left(rig.Render(10), 5), 0.0f);
    // Leaves only the warning of the refused Play below to be counted.
    rig.world.ClearLogs();
    source.Play();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(rig.world.CountLogs(LogType::Warning), 1u);
}

// Switches the companion source's play-when-created option off in its creation hook.
class Silencer : public Component {
public:
    // Needs an AudioSource on the same object, since the result is used without a null check.
    void OnCreate() override { GetComponent<AudioSource>()->SetPlayOnCreate(false); }
};

TEST(AudioPlayOnCreate, PlaysWhenTheSourceStartsRunningUnlessACompanionSwitchesItOffAtCreation) {
    AudioRig rig;
    const auto clip = Level(0.5f, Rate);
    const auto make = [&](const char* name, bool silencer) -> AudioSource& {
        SceneObject& o = rig.world.Create(name);
        // Kept inactive while it is put together, so the creation hooks wait for SetActive(true)
        // and find the clip, the option and the companion in place.
        o.SetActive(false);
        auto& s = o.AddComponent<AudioSource>();
        s.SetClip(clip);
        s.SetPlayOnCreate(true);
        if (silencer) o.AddComponent<Silencer>();
        o.SetActive(true);
        return s;
    };
    AudioSource& plain = make("Plain", false);
    AudioSource& quiet = make("Quiet", true);
    EXPECT_FALSE(plain.IsPlaying());  // waits for the audio system's next step
    rig.world.Step();
    EXPECT_TRUE(plain.IsPlaying());
    EXPECT_FALSE(quiet.IsPlaying());
    // Every new start of running plays again.
    plain.Owner().SetActive(false);
    plain.Owner().SetActive(true);
    rig.world.Step();
    EXPECT_TRUE(plain.IsPlaying());
}

TEST(AudioVoices, MoreSoundsThanVoicesDropTheNewestWithOneWarningAndReleaseEverything) {
    AudioRig rig;
    AudioSource& source = rig.Source();
    const auto blip = Level(0.001f, 48);
    rig.world.ClearLogs();
    for (int i = 0; i < AudioRenderer::MaxVoices + 20; ++i) source.PlayOneShot(blip);
    auto b = rig.Render(10);
    // Each voice adds 0.001, ten times the tolerance, so the sum shows that exactly MaxVoices
    // blips were started and the other 20 dropped.
    EXPECT_NEAR(Left(b, 0), 0.001f * AudioRenderer::MaxVoices, 1e-4f);
    rig.Render(100);
    // Render flushes before it mixes, so voices that end during its buffer need one more Flush to
    // be handed back.
    rig.audio.Flush();
    EXPECT_EQ(rig.audio.VoicesInFlight(), 0u);
    EXPECT_EQ(rig.world.CountLogs(LogType::Warning), 1u);
}

TEST(AudioBackends, AFreshWorldFollowsItsFramesSoSoundsEndWithoutADevice) {
    engine::testing::TestWorld world;
    auto& source = world.Create("Speaker").AddComponent<AudioSource>();
    source.SetClip(Level(0.5f, Rate / 10));  // 0.1 s
    world.Step();
    source.Play();
    world.Step(0.05);
    EXPECT_TRUE(source.IsPlaying());
    // Brings the total to 0.15 s, past the clip's 0.1 s; the step before stopped halfway through
    // it.
    world.StepSeconds(0.1);
    EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
