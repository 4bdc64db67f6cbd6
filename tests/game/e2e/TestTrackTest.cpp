#include <gtest/gtest.h>

#include "engine/content/BuildSettings.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"
#include "engine/render/Camera.h"

using namespace engine;

// The build's first scene, started the way the game starts it: every template resolves, the
// services come up, the runner runs and the camera goes with it, and nothing logs an error.
TEST(TestTrackTest, TheFirstSceneStartsAndTheRunnerRuns) {
    engine::testing::TestWorld w;
    BuildSettings::Current().ApplyTo(w.GetWorld());
    w.GetWorld().LoadSceneNow(0);
    w.StepSeconds(0.5);
    game::PlayerInfo* player = game::Game::Instance().Player();
    ASSERT_NE(player, nullptr);
    const float startZ = player->GetTransform().Position().z;
    ASSERT_NE(Camera::Main(), nullptr);
    const Vector3 cameraStart = Camera::Main()->GetTransform().Position();
    w.StepSeconds(2.0);
    EXPECT_GT(player->GetTransform().Position().z, startZ + 10.0f);
    EXPECT_GT(Camera::Main()->GetTransform().Position().z, cameraStart.z + 10.0f);
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u) << ::testing::PrintToString(w.Messages());
    Physics::ResetSettings();
}
