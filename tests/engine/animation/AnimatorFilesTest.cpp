/*
 * Checks that a scene file can set up an animator completely, from files in an asset folder to a
 * moving object. The fixture writes a controller and its clip into a temporary asset tree and
 * makes that the asset root, which has to happen before a scene is loaded. The tests then load
 * scenes from text and look at the resulting animator or the error.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/Animator.h"
#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Time.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

class AnimatorFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Scenes name the controller "Animation/Hero", which is looked up below "resources" with
        // the ending ".controller.json" added.
        const auto folder = world.DataFolder() / "assets" / "resources" / "Animation";
        std::filesystem::create_directories(folder / "clips");
        std::ofstream(folder / "clips" / "wave.json") << R"({"name": "Wave", "loop": true,
            "curves": [{"path": "Body", "property": "localPosition", "y": [[0, 0], [1, 1]]}]})";
        std::ofstream(folder / "Hero.controller.json") << R"({"name": "Hero", "clips": ["clips/wave.json"],
            "layers": [{"name": "Base", "states": [{"name": "Wave", "clip": "Wave"}]}]})";
        AssetDirectory::SetRoot(world.DataFolder() / "assets");
    }
    // The asset root is shared static state, so it is put back to keep this folder from leaking
    // into later tests.
    void TearDown() override { AssetDirectory::ResetRoot(); }

    engine::testing::TestWorld world;
};

TEST_F(AnimatorFiles, ASceneAnimatorTakesItsControllerUpdateModeAndSpeedFromTheFile) {
    SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Hero",
        "components": [{"type": "Animator", "fields": {"_controller": "Animation/Hero", "_updateMode": "UnscaledTime", "_speed": 2}}],
        "children": [{"name": "Body"}]}]})",
                          "hero.json");
    SceneObject* hero = world.GetWorld().FindObject("Hero");
    Animator* animator = hero->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_TRUE(animator->Controller());
    EXPECT_EQ(animator->UpdateMode(), AnimatorUpdateMode::UnscaledTime);
    world.Step(0);
    // At time scale 0 an animator on scaled time would stand still. This one takes the real 0.125
    // s at speed 2, which makes 0.25 s of a clip that rises by 1 per second.
    Time::SetTimeScale(0);
    world.Step(0.125);
    EXPECT_FLOAT_EQ(hero->GetTransform().Find("Body")->LocalPosition().y, 0.25f);
}

TEST_F(AnimatorFiles, AControllerPathWithoutAFileIsAnErrorOfTheSceneFile) {
    // The bad path must surface while the scene loads, not later when the animator first runs.
    EXPECT_THROW(SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Hero",
        "components": [{"type": "Animator", "fields": {"_controller": "Animation/Nobody"}}]}]})",
                                       "hero.json"),
                 ParseError);
    // An update mode is given by name, and an unknown name is an error rather than a silent fall
    // back to the default.
    EXPECT_THROW(SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Hero",
        "components": [{"type": "Animator", "fields": {"_updateMode": "Sometimes"}}]}]})",
                                       "hero.json"),
                 ParseError);
}

}  // namespace
