// Every level of the build played start to end by the winning bot, as `gear-runner --level N
// --autoplay win` plays it: each is won, and the summary names the level and its scene. And each
// level's music: a loop on the music group that the sound setting mutes.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/BuildSettings.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/testing/TestWorld.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunReport.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "game/flow/LevelSession.h"

using namespace engine;

namespace {

constexpr int32_t LevelCount = 6;
// 150 seconds of play at 60 frames a second, 9000 frames.
constexpr int32_t FrameLimit = 60 * 150;

// The parameter is the level number as a player counts it, from 1; scene and level indices start
// at 0.
class AllLevels : public ::testing::TestWithParam<int32_t> {
protected:
    // Physics settings are shared by the whole process, and TearDown also runs after a failed
    // ASSERT has left the test early, so they cannot leak into the next one.
    void TearDown() override { Physics::ResetSettings(); }
};

// Installs the monitor and the bot before the first scene loads, then steps until the world asks
// to quit and reads the outcome from the finished game.
TEST_P(AllLevels, TheWinningBotWinsTheLevel) {
    const int32_t number = GetParam();
    engine::testing::TestWorld w;
    w.SetScreen(750, 1334);
    World& world = w.GetWorld();
    BuildSettings::Current().ApplyTo(world);
    game::RunMonitor& monitor = game::RunMonitor::Install(world, true, 0.5);
    game::AutoplayBot::Install(world, game::AutoplayMode::Win);
    // What --level asks for: the first scene hands over to the level.
    game::LevelSession::Of(world).RequestFirstLevel(number - 1);
    world.LoadSceneNow(0);
    int32_t frames = 0;
    // The frame limit keeps a run that never ends from hanging the suite; the check on the monitor
    // then reports it.
    while (!world.QuitRequested() && frames < FrameLimit) {
        w.Step();
        ++frames;
    }
    ASSERT_TRUE(monitor.Over()) << "level " << number << " did not end";
    game::RunReport report;
    report.ReadGame();
    EXPECT_EQ(report.outcome, "complete") << report.ToJson();
    EXPECT_EQ(report.level, number);
    EXPECT_EQ(report.scene, "Level" + std::to_string(number));
    EXPECT_EQ(report.gear.size(), 4u) << report.ToJson();
    // The level was requested as number - 1, so winning has moved the index on by one. After level
    // 6 it stands at 6, with no wrap to 0.
    EXPECT_EQ(game::Game::Instance().Data()->LevelIndex, number);
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u)
        << ::testing::PrintToString(w.Messages());
}

// Range leaves out its end, hence the + 1 to reach level 6.
INSTANTIATE_TEST_SUITE_P(Levels, AllLevels, ::testing::Range(1, LevelCount + 1),
                         [](const ::testing::TestParamInfo<int32_t>& level) {
                             return "Level" + std::to_string(level.param);
                         });

// Goes through the scenes directly by build index, with a new world for each and no bot.
TEST(LevelMusic, EachLevelLoopsItsMusicOnTheMusicGroupAndTheSoundSettingMutesIt) {
    for (int32_t scene = 0; scene < LevelCount; ++scene) {
        engine::testing::TestWorld w;
        BuildSettings::Current().ApplyTo(w.GetWorld());
        w.GetWorld().LoadSceneNow(scene);
        w.StepFrames(2);
        AudioSource* music = nullptr;
        std::vector<SceneObject*> roots;
        w.GetWorld().ActiveScene().GetRootObjects(roots);
        for (SceneObject* root : roots)
            if (root->Name() == "Music") music = root->GetComponent<AudioSource>();
        ASSERT_NE(music, nullptr) << "scene " << scene;
        EXPECT_TRUE(music->IsPlaying()) << "scene " << scene;
        EXPECT_TRUE(music->Loop());
        ASSERT_NE(music->OutputGroup(), nullptr);
        EXPECT_EQ(music->OutputGroup()->Path(), "Master/Music");
        // The lower bound only tells audible from muted; the exact volume of the music group is
        // left open.
        EXPECT_GT(music->OutputGroup()->EffectiveGain(), 0.1f);

        game::Settings* settings = game::Game::Instance().Settings();
        ASSERT_NE(settings, nullptr);
        settings->SetSounds(false, true);
        EXPECT_EQ(music->OutputGroup()->EffectiveGain(), 0.0f) << "scene " << scene;
        settings->SetSounds(true, true);
        // Turning the sound back on shows that muting did not lose the group's volume.
        EXPECT_GT(music->OutputGroup()->EffectiveGain(), 0.1f);
        // Reset on every pass, as this plain TEST has no fixture to do it and the next scene
        // applies the build settings again.
        Physics::ResetSettings();
    }
}

}  // namespace
