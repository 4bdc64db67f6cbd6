/*
 * Checks that the sound, haptic and graphics settings are stored, restored and applied to the
 * engine. Most tests build a TestWorld, start the game through StartGame, change a setting and
 * then read the effect where it lands: the stored preferences, the mixer's Master volume, the
 * haptics switch, the screen resolution, the shadow quality or the rendered samples. Preferences
 * outlive TestWorld::Restart, which is how a second start is played through. Screen size, stored
 * values and audio backend are put in place before the game starts, because the start already
 * reads or uses them.
 */
#include "game/core/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "library/effects/Audio.h"
#include "library/effects/AudioPlayer.h"
#include "library/effects/AudioSourcePlus.h"

using engine::Prefs;
using engine::testing::TestWorld;
using game::Settings;
using Level = Settings::GraphicsTypes;

namespace {

// The game as the scenes have it: its template, with the settings beside it, started by one frame.
Settings& StartGame(TestWorld& w) {
    game::Game& game = game::Game::Instance();
    w.Step();
    EXPECT_NE(game.Settings(), nullptr);
    return *game.Settings();
}

// Reads the volume back from the mixer asset instead of asking Settings, so a test sees what was
// really applied. A missing asset or parameter fails the expectation and leaves 0, which matches
// neither -10 (sound on) nor -80 (sound off).
float MasterDecibels(Settings&) {
    auto* asset = engine::Resources::Load<engine::AudioMixerAsset>("Audio/Game");
    float db = 0;
    EXPECT_TRUE(asset != nullptr && asset->Mixer()->GetFloat("Master", db));
    return db;
}

}  // namespace

TEST(SettingsTest, AFreshInstallStartsWithEverythingOnAtMediumAndStoresIt) {
    TestWorld w;
    w.SetScreen(1080, 1920);
    Settings& settings = StartGame(w);
    EXPECT_TRUE(settings.UseSounds());
    EXPECT_TRUE(settings.UseHaptics());
    EXPECT_EQ(settings.UseHdGraphics(), Level::Medium);
    EXPECT_FLOAT_EQ(MasterDecibels(settings), -10.0f);
    EXPECT_TRUE(engine::Haptics::Current().Enabled());
    // Medium on a 1080x1920 screen renders at the lower of the two sizes ComputeResolutions gives
    // for it.
    EXPECT_EQ(engine::Screen::CurrentResolution(), (engine::Resolution{750, 1334, 60}));
    EXPECT_EQ(engine::QualitySettings::Shadows(), engine::ShadowQuality::All);
    // The fallback of -1 is no value a setting stores, so a key that was never written cannot pass
    // for a stored 0.
    EXPECT_EQ(Prefs::GetInt(Settings::SoundSaveString, -1), 1);
    EXPECT_EQ(Prefs::GetInt(Settings::HapticSaveString, -1), 1);
    EXPECT_EQ(Prefs::GetInt(Settings::GraphicSaveString, -1), 1);
}

TEST(SettingsTest, EachSettingIsStoredTheMomentItChangesAndReadBackAtTheNextStart) {
    TestWorld w;
    w.SetScreen(1080, 1920);
    Settings& settings = StartGame(w);
    // The second argument asks for the value to be stored as well as applied; with false it would
    // only change the mixer.
    settings.SetSounds(false, true);
    settings.SetHaptic(false);
    settings.SetGraphics(Level::High);
    // Stored at once: a crash now keeps them.
    EXPECT_EQ(Prefs::GetInt(Settings::SoundSaveString, -1), 0);
    EXPECT_EQ(Prefs::GetInt(Settings::HapticSaveString, -1), 0);
    // Levels are stored as their number: 0 is Low, 1 Medium, 2 High.
    EXPECT_EQ(Prefs::GetInt(Settings::GraphicSaveString, -1), 2);
    EXPECT_FALSE(engine::Haptics::Current().Enabled());
    // Play reports whether the effect was played, so a disabled device has to answer false.
    EXPECT_FALSE(engine::Haptics::Current().Play(engine::HapticType::LightImpact));

    // The restart ends the first game but keeps the preferences, so from here on the settings come
    // from a new StartGame and the old reference is left alone.
    w.Restart();
    w.SetScreen(1080, 1920);
    Settings& again = StartGame(w);
    EXPECT_FALSE(again.UseSounds());
    EXPECT_FALSE(again.UseHaptics());
    EXPECT_EQ(again.UseHdGraphics(), Level::High);
    // The stored 0 has to reach the mixer during the start itself, since nothing calls SetSounds
    // in this second run.
    EXPECT_FLOAT_EQ(MasterDecibels(again), -80.0f);
    EXPECT_FALSE(engine::Haptics::Current().Enabled());
    EXPECT_EQ(engine::Screen::CurrentResolution(), (engine::Resolution{1080, 1920, 60}));
}

TEST(SettingsTest, SilencingWithoutSavingKeepsTheStoredSettingForTheNextStart) {
    TestWorld w;
    Settings& settings = StartGame(w);
    settings.SetSounds(false, false);
    EXPECT_FLOAT_EQ(MasterDecibels(settings), -80.0f);
    // The 1 was written by the first start; the unsaved change must leave it as it is.
    EXPECT_EQ(Prefs::GetInt(Settings::SoundSaveString, -1), 1);
    w.Restart();
    EXPECT_FLOAT_EQ(MasterDecibels(StartGame(w)), -10.0f);
}

// Each case plants raw preferences, starts the game and checks three things: the value read, the
// value applied and whether a warning was logged.
TEST(SettingsTest, StoredValuesOfAnyIntegerReadAsOnAndWrongKindsFallBackToTheDefaultWithAWarning) {
    struct Case {
        const char* what;
        std::string sounds;  // "" leaves the key out; a leading '#' stores the rest as an int
        bool expectSounds;
        std::string graphics;
        Level expectApplied;
        bool warns;
    };
    // Any int but 0 means sound on, so "#7" is stored as the int 7 and gives -10 dB. The graphics
    // level is stricter: 7 is an int but lies outside 0 to 2, so it falls back to Medium with a
    // warning, just as the text "High" does.
    const std::vector<Case> cases = {
        {"seven reads as on", "#7", true, "#0", Level::Low, false},
        {"zero reads as off", "#0", false, "#2", Level::High, false},
        {"a text for the sound setting", "on", true, "#1", Level::Medium, true},
        {"a text for the graphics level", "#1", true, "High", Level::Medium, true},
        {"a level this build does not know", "#1", true, "#7", Level::Medium, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w;
        // Picks the stored kind from the first character: "#2" becomes the int 2, while "on" stays
        // a string, which is the wrong kind for both keys.
        const auto store = [](std::string_view key, const std::string& value) {
            if (value.empty()) return;
            if (value[0] == '#')
                Prefs::SetInt(key, std::stoi(value.substr(1)));
            else
                Prefs::SetString(key, value);
        };
        // Both keys must be in place before StartGame, because the settings are read during the
        // start.
        store(Settings::SoundSaveString, c.sounds);
        store(Settings::GraphicSaveString, c.graphics);
        Settings& settings = StartGame(w);
        EXPECT_EQ(settings.UseSounds(), c.expectSounds);
        EXPECT_FLOAT_EQ(MasterDecibels(settings), c.expectSounds ? -10.0f : -80.0f);
        EXPECT_EQ(settings.UseHdGraphics(), c.expectApplied);
        EXPECT_EQ(w.CountLogs(engine::LogType::Warning) > 0, c.warns);
        EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
        // The start wrote the values back as ints, so the next start reads them cleanly.
        EXPECT_TRUE(Prefs::HoldsInt(Settings::SoundSaveString));
        // Holds for the text cases too: the string "High" has been replaced by the int of the
        // Medium it fell back to.
        EXPECT_TRUE(Prefs::HoldsInt(Settings::GraphicSaveString));
    }
}

TEST(SettingsTest, TheGraphicsLevelSetsResolutionAndShadowQuality) {
    TestWorld w;
    w.SetScreen(1440, 3120);
    Settings& settings = StartGame(w);
    struct Row {
        Level level;
        engine::Resolution resolution;
        engine::ShadowQuality shadows;
        int32_t mapSize;
        int32_t softTaps;
        int32_t samples;
    };
    // The start already applied Medium, so High comes first to make the first row a real change.
    // Medium comes last because the checks after the loop expect that level to be in force. Low
    // and Medium share a resolution and differ in shadows and samples.
    for (const Row& row : {Row{Level::High, {1080, 2340, 60}, engine::ShadowQuality::All, 2048, 4, 4},
                           Row{Level::Low, {720, 1560, 60}, engine::ShadowQuality::Disable, 1024, 1, 1},
                           Row{Level::Medium, {720, 1560, 60}, engine::ShadowQuality::All, 1024, 1, 2}}) {
        SCOPED_TRACE(static_cast<int>(row.level));
        settings.SetGraphics(row.level);
        EXPECT_EQ(engine::Screen::CurrentResolution(), row.resolution);
        EXPECT_TRUE(engine::Screen::FullScreen());
        EXPECT_EQ(engine::QualitySettings::Shadows(), row.shadows);
        EXPECT_EQ(engine::QualitySettings::ShadowMapSize(), row.mapSize);
        EXPECT_EQ(engine::QualitySettings::SoftShadowTaps(), row.softTaps);
        EXPECT_EQ(engine::QualitySettings::AntiAliasing(), row.samples);
        EXPECT_EQ(settings.UseHdGraphics(), row.level);
    }
    // Low is left out of the comparison, as its shadows are disabled.
    EXPECT_LT(settings.LevelOf(Level::Medium).shadowDistance, settings.LevelOf(Level::High).shadowDistance);

    // A level outside the enumeration changes nothing.
    EXPECT_THROW(settings.SetGraphics(static_cast<Level>(3)), engine::NotImplementedError);
    // The throw has to come before anything is applied, so both the level and the resolution are
    // still those of the last row.
    EXPECT_EQ(settings.UseHdGraphics(), Level::Medium);
    EXPECT_EQ(engine::Screen::CurrentResolution(), (engine::Resolution{720, 1560, 60}));
}

// Calls the calculation directly, without a world or a game. It fills `sd`, used by Low and
// Medium, and `hd`, used by High, and passes the refresh rate of 60 through.
TEST(SettingsTest, ResolutionsFollowTheScreen) {
    struct Case {
        int32_t w, h;
        bool iPhone;
        engine::Resolution sd, hd;
    };
    for (const Case& c : {
             // The shape of the screen is kept up to whole pixels: 1334 high on a 1080x1920 screen
             // gives 1334 * 1080 / 1920 = 750.4, so 750 wide. The 1440x3120 screen is halved for
             // sd and taken to three quarters for hd.
             Case{1080, 1920, false, {750, 1334, 60}, {1080, 1920, 60}},
             Case{1440, 3120, false, {720, 1560, 60}, {1080, 2340, 60}},
             Case{1080, 2400, false, {720, 1600, 60}, {1080, 2400, 60}},
             Case{1242, 2688, true, {828, 1792, 60}, {1242, 2688, 60}},
             // Under 1334 pixels high the screen's own size is the most either level renders at.
             Case{720, 1280, false, {720, 1280, 60}, {720, 1280, 60}},
         }) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::Resolution sd, hd;
        Settings::ComputeResolutions(c.w, c.h, 60, c.iPhone, sd, hd);
        EXPECT_EQ(sd, c.sd);
        EXPECT_EQ(hd, c.hd);
    }
}

TEST(SettingsTest, MasterAtSilenceMutesARenderedBufferAndZeroDecibelsRestoresIt) {
    TestWorld w;
    // In manual mode the test pulls the samples itself through Render, so the result does not hang
    // on a device or on timing.
    auto backend = std::make_unique<engine::NullAudioBackend>(engine::NullAudioBackend::Mode::Manual, 48000);
    // SetBackend takes over ownership, so a plain pointer is kept to render from; it is good for
    // as long as the audio system holds the backend.
    engine::NullAudioBackend* output = backend.get();
    engine::AudioSystem& audio = engine::AudioSystem::Of(w.GetWorld());
    audio.SetBackend(std::move(backend));
    Settings& settings = StartGame(w);

    auto* asset = engine::Resources::Load<engine::AudioMixerAsset>("Audio/Game");
    ASSERT_NE(asset, nullptr);
    auto& source = w.Create("Speaker").AddComponent<engine::AudioSource>();
    source.SetOutputGroup(asset->Mixer()->FindGroup("Pickups"));
    // One second of a constant 0.5 at the backend's own rate. With a flat looping signal every
    // sample shows the gain directly, whatever the playing position.
    source.SetClip(std::make_shared<engine::AudioClip>("level", 1, 48000, std::vector<float>(48000, 0.5f)));
    source.SetLoop(true);
    source.Play();
    // Flush hands pending changes to the backend. The first block is thrown away because the gain
    // is still moving in it, and the last sample of the second shows the settled level.
    const auto level = [&] {
        audio.Flush();
        output->Render(1024);  // glides to the new gain
        audio.Flush();
        const std::vector<float> buffer = output->Render(256);
        return buffer.back();
    };

    // -10 dB is a gain of about 0.316, so the 0.5 signal arrives at about 0.158.
    EXPECT_NEAR(level(), 0.5f * engine::AudioMixer::DecibelsToGain(-10.0f), 1e-4f);
    settings.SetSounds(false, true);
    // Exactly zero is asked for: taken as a plain ratio, -80 dB would still let 0.5 * 0.0001 =
    // 0.00005 through.
    EXPECT_EQ(level(), 0.0f);
    // Goes past Settings straight to the mixer; 0 dB is a gain of 1, so the clip's own 0.5 comes
    // back.
    ASSERT_TRUE(asset->Mixer()->SetFloat("Master", 0.0f));
    EXPECT_NEAR(level(), 0.5f, 1e-4f);
}

TEST(SettingsTest, EverySoundOfTheLevelsGoesThroughTheGamesMixer) {
    for (const char* scene : {"scenes/Level1.json", "scenes/Level2.json"}) {
        SCOPED_TRACE(scene);
        TestWorld w;
        engine::SceneLoader::LoadForPlay(engine::AssetDirectory::File(scene));
        w.Step();
        auto* asset = engine::Resources::Load<engine::AudioMixerAsset>("Audio/Game");
        ASSERT_NE(asset, nullptr);
        std::vector<engine::AudioSource*> sources;
        std::vector<library::AudioSourcePlus*> pluses;
        std::vector<library::AudioPlayer*> players;
        for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
            engine::SceneObject& o = w.GetWorld().ObjectAt(i);
            // Loaded templates sit inactive beside the scene; what plays is what is active.
            if (o.GetTransform().Parent() != nullptr) continue;
            // The search covers the whole tree under a root and adds to the list, so starting from
            // roots alone finds each component once. The false leaves out inactive objects.
            o.GetComponentsInChildren(sources, false);
            o.GetComponentsInChildren(pluses, false);
            o.GetComponentsInChildren(players, false);
        }
        // Pickups, walls and the two jingles; the Audio service's own sources are among `sources`
        // once a player has asked for it.
        ASSERT_GT(pluses.size(), 10u);
        ASSERT_EQ(players.size(), 2u);
        for (library::AudioSourcePlus* p : pluses) {
            SCOPED_TRACE(p->Owner().Name());
            ASSERT_NE(p->Source.Get(), nullptr);
            EXPECT_FALSE(p->AudioClips.empty());
        }
        for (library::AudioPlayer* p : players) {
            SCOPED_TRACE(p->Owner().Name());
            const auto group = p->OutputAudioMixerGroup.Get();
            ASSERT_NE(group, nullptr);
            // Compares addresses: the group must belong to the very mixer that Settings turns
            // down, not to another one with equal groups.
            EXPECT_EQ(&group->Mixer(), asset->Mixer().get());
            // A group the service does not list would leave the jingle silent whatever the setting.
            EXPECT_NE(library::Audio::Instance()[group.get()], nullptr);
        }
        // Collected afresh, because asking for the Audio service above can have added its own
        // sources to the world.
        sources.clear();
        for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
            engine::SceneObject& o = w.GetWorld().ObjectAt(i);
            if (o.GetTransform().Parent() == nullptr) o.GetComponentsInChildren(sources, false);
        }
        // More sources than AudioSourcePlus components means the list also holds sources that none
        // of them stands for.
        ASSERT_GT(sources.size(), pluses.size());
        for (engine::AudioSource* s : sources) {
            SCOPED_TRACE(s->Owner().Name());
            ASSERT_NE(s->OutputGroup(), nullptr);
            EXPECT_EQ(&s->OutputGroup()->Mixer(), asset->Mixer().get());
        }
    }
}

TEST(SettingsTest, SoundOffSilencesEverySoundALevelPlays) {
    TestWorld w;
    auto backend = std::make_unique<engine::NullAudioBackend>(engine::NullAudioBackend::Mode::Manual, 48000);
    engine::NullAudioBackend* output = backend.get();
    engine::AudioSystem& audio = engine::AudioSystem::Of(w.GetWorld());
    audio.SetBackend(std::move(backend));
    engine::SceneLoader::LoadForPlay(engine::AssetDirectory::File("scenes/Level1.json"));
    w.Step();
    ASSERT_NE(game::Game::Instance().Settings(), nullptr);
    Settings& settings = *game::Game::Instance().Settings();
    std::vector<library::AudioSourcePlus*> pluses;
    std::vector<library::AudioPlayer*> players;
    for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
        engine::SceneObject& o = w.GetWorld().ObjectAt(i);
        if (o.GetTransform().Parent() != nullptr) continue;
        o.GetComponentsInChildren(pluses, false);
        o.GetComponentsInChildren(players, false);
    }
    ASSERT_FALSE(pluses.empty());
    ASSERT_FALSE(players.empty());
    // Everything at once, as loud as the level ever gets; the loudest sample is what is heard.
    const auto loudest = [&] {
        for (library::AudioSourcePlus* p : pluses) {
            // Clears the wait between two plays, so the second call of this lambda is not held
            // back by the first.
            p->ResetCooldown();
            p->PlayRandomized();
        }
        for (library::AudioPlayer* p : players) p->PlayOneShot();
        audio.Flush();
        output->Render(2048);  // glides to the new gain
        audio.Flush();
        float peak = 0;
        // Samples swing to both sides of zero, so the peak is taken from their absolute values.
        for (float v : output->Render(2048)) peak = std::max(peak, std::abs(v));
        return peak;
    };
    settings.SetSounds(false, true);
    EXPECT_EQ(loudest(), 0.0f);
    settings.SetSounds(true, true);
    // Also gives the silent result its meaning: the same sounds are heard once the setting is on,
    // so the zero did not come from a level that played nothing.
    EXPECT_GT(loudest(), 0.01f);
}
