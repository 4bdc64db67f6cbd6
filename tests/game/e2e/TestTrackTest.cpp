#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"

using namespace engine;

// The straight test track of the build, started the way the game starts a scene: every template
// resolves, the services come up, the runner runs and the camera goes with it, and nothing logs
// an error.
TEST(TestTrackTest, TheTestTrackStartsAndTheRunnerRuns) {
    engine::testing::TestWorld w;
    const BuildSettings& build = BuildSettings::Current();
    build.ApplyTo(w.GetWorld());
    const auto& scenes = build.Scenes();
    const auto at = std::find(scenes.begin(), scenes.end(), "scenes/TestTrack.json");
    ASSERT_NE(at, scenes.end());
    w.GetWorld().LoadSceneNow(static_cast<int32_t>(at - scenes.begin()));
    w.StepSeconds(0.5);
    game::PlayerInfo* player = game::Game::Instance().Player();
    ASSERT_NE(player, nullptr);
    const float startZ = player->GetTransform().Position().z;
    ASSERT_NE(Camera::Main(), nullptr);
    const Vector3 cameraStart = Camera::Main()->GetTransform().Position();
    w.StepSeconds(2.0);
    EXPECT_GT(player->GetTransform().Position().z, startZ + 10.0f);
    EXPECT_GT(Camera::Main()->GetTransform().Position().z, cameraStart.z + 10.0f);
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u)
        << ::testing::PrintToString(w.Messages());
    Physics::ResetSettings();
}
