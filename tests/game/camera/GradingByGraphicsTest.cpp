/*
 * Checks that the graphics level switches the camera's colour grade: off at Low, on at Medium and
 * High. One test loads the real level once for each stored setting, looks at the first frame, then
 * changes the setting and expects the grade to have followed when the call returns. The other runs
 * without a game, where the grade keeps the state it was given.
 */
#include "game/camera/GradingByGraphics.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/content/AssetDirectory.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "library/camera/TargetCamera.h"
#include "library/effects/ColorGrading.h"

using engine::testing::TestWorld;
using game::Settings;
using Level = Settings::GraphicsTypes;

namespace {

// The grade on the level's main camera (the rig's template puts it there).
library::ColorGrading* MainCameraGrade(TestWorld& w) {
    std::vector<library::ColorGrading*> grades;
    for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
        engine::SceneObject& o = w.GetWorld().ObjectAt(i);
        // Only roots start a search, as it goes down through the children itself.
        if (o.GetTransform().Parent() == nullptr && o.ActiveInHierarchy()) o.GetComponentsInChildren(grades, true);
    }
    // A second grade in the level gives null too, so the test fails rather than picking one.
    return grades.size() == 1 ? grades[0] : nullptr;
}

}  // namespace

TEST(GradingByGraphicsTest, TheLevelsGradeIsOffAtLowAndFollowsEveryChangeOfLevel) {
    // The level stored before the game starts is the one the first frame must already show.
    for (const Level stored : {Level::Low, Level::Medium, Level::High}) {
        SCOPED_TRACE(static_cast<int>(stored));
        TestWorld w;
        engine::Prefs::SetInt(Settings::GraphicSaveString, static_cast<int>(stored));
        engine::SceneLoader::LoadForPlay(engine::AssetDirectory::File("scenes/Level1.json"));
        w.Step();
        library::ColorGrading* grade = MainCameraGrade(w);
        ASSERT_NE(grade, nullptr);
        ASSERT_NE(grade->Material, nullptr);
        ASSERT_NE(grade->GetComponent<game::GradingByGraphics>(), nullptr);
        EXPECT_EQ(grade->Enabled(), stored != Level::Low);

        Settings& settings = *game::Game::Instance().Settings();
        int raised = 0;
        settings.OnGraphicsChanged.AddListener([&](Level) { ++raised; });
        for (const Level next : {Level::Low, Level::High, Level::Low, Level::Medium}) {
            settings.SetGraphics(next);
            EXPECT_EQ(grade->Enabled(), next != Level::Low);
            EXPECT_EQ(settings.AppliedGraphics(), next);
        }
        // One event for each call, even when Low is stored and the first call sets Low again.
        EXPECT_EQ(raised, 4);
    }
}

TEST(GradingByGraphicsTest, WithoutAGameTheGradeStaysAsTheSceneHasIt) {
    TestWorld w;
    engine::SceneObject& camera = w.Create("Camera");
    auto& grade = camera.AddComponent<library::ColorGrading>();
    // Switched off first, so that a component turning it on would show.
    grade.SetEnabled(false);
    camera.AddComponent<game::GradingByGraphics>();
    w.Step();
    EXPECT_FALSE(grade.Enabled());
    // Asking for the instance would have created a game, so the component must check first.
    EXPECT_FALSE(game::Game::HasInstance());
}
