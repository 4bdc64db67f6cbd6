#include "game/camera/DecorationByGraphics.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/content/AssetDirectory.h"
#include "engine/content/BuildSettings.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/LayerMask.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/components/Camera.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"

using engine::testing::TestWorld;
using game::Settings;
using Level = Settings::GraphicsTypes;

namespace {

// The level's sprites on the decoration layer (the flowers and pebbles in the grass).
int DecorationSprites(TestWorld& w, int32_t layer) {
    std::vector<engine::SpriteRenderer*> sprites;
    for (std::size_t i = 0; i < w.GetWorld().ObjectCount(); ++i) {
        engine::SceneObject& o = w.GetWorld().ObjectAt(i);
        if (o.GetTransform().Parent() == nullptr && o.ActiveInHierarchy()) o.GetComponentsInChildren(sprites, true);
    }
    int count = 0;
    for (const engine::SpriteRenderer* s : sprites) count += s->Owner().Layer() == layer;
    return count;
}

}  // namespace

// Low leaves the decoration out (the main camera skips its layer, the sky is a plain clear, no
// bursts); Medium and High keep it; the switch in the settings shows at once.
TEST(DecorationByGraphicsTest, LowLeavesTheDecorationOutAndTheOtherLevelsKeepIt) {
    int madeAtMedium = -1;
    for (const Level stored : {Level::Medium, Level::Low, Level::High}) {
        SCOPED_TRACE(static_cast<int>(stored));
        TestWorld w;
        engine::BuildSettings::Current().ApplyTo(w.GetWorld());
        engine::Prefs::SetInt(Settings::GraphicSaveString, static_cast<int>(stored));
        engine::SceneLoader::LoadForPlay(engine::AssetDirectory::File("scenes/Level1.json"));
        w.Step();
        const int32_t layer = engine::LayerMask::NameToLayer(game::DecorationByGraphics::LayerName);
        ASSERT_GE(layer, 0);
        const int32_t bit = 1 << layer;
        engine::Camera* camera = engine::Camera::Main();
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(camera->GetComponent<game::DecorationByGraphics>(), nullptr);
        // The decorations are made at every level (the level's random draws stay the same).
        const int made = DecorationSprites(w, layer);
        if (madeAtMedium < 0) madeAtMedium = made;
        EXPECT_GT(made, 10);
        EXPECT_EQ(made, madeAtMedium);
        EXPECT_EQ((camera->CullingMask() & bit) != 0, stored != Level::Low);
        EXPECT_EQ(engine::QualitySettings::Decoration(), stored != Level::Low);
        const int32_t otherLayers = camera->CullingMask() | bit;

        Settings& settings = *game::Game::Instance().Settings();
        for (const Level next : {Level::Low, Level::High, Level::Low, Level::Medium}) {
            settings.SetGraphics(next);
            EXPECT_EQ((camera->CullingMask() & bit) != 0, next != Level::Low);
            EXPECT_EQ(camera->CullingMask() | bit, otherLayers) << "no other layer changes";
            EXPECT_EQ(engine::QualitySettings::Decoration(), next != Level::Low);
        }
    }
}
