// The renderer's components as scene files write them.
#include <gtest/gtest.h>

#include "engine/content/SceneLoader.h"
#include "engine/core/Errors.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

// Loads one inline scene that writes its fields in several forms (enums by name, flags as a plain
// number, colours as hex or as an array, a reference by object id) and reads each back through the
// component's getters. No frame is stepped, so what is checked is the state that loading alone
// leaves.
TEST(RenderFieldsTest, SceneFileSetsCameraLightLineAndParticleFields) {
    TestWorld tw;
    const auto roots = SceneLoader::LoadText(R"({
      "version": 1,
      "objects": [
        {"id": "cam", "name": "Main Camera", "components": [
          {"type": "Camera", "fields": {"_isMain": true, "_fieldOfView": 40, "_clearFlags": "SolidColor",
                                        "_backgroundColor": "#336699", "_depthTextureMode": 5, "_cullingMask": 7}}]},
        {"id": "sun", "name": "Sun", "components": [
          {"type": "Light", "fields": {"_shadows": "Hard", "_intensity": 0.8, "_color": [1, 0.5, 0.25, 1]}}]},
        {"id": "ring", "name": "Outline", "children": [{"id": "plane", "name": "Floor"}], "components": [
          {"type": "LineRenderer", "fields": {"_positions": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "_loop": true,
                                              "_alignment": "TransformZ", "_useWorldSpace": false,
                                              "_shadowCastingMode": "Off", "_widthMultiplier": 0.15}},
          {"type": "ParticleSystem", "fields": {
             "main": {"loop": false, "startSpeed": {"constantMin": 2, "constantMax": 3}, "stopAction": "Callback"},
             "emission": {"rateOverTime": 0, "bursts": [{"time": 0.5, "count": 4}]},
             "colorOverLifetime": {"enabled": true, "color": {"colorKeys": [{"color": [1, 0, 0, 1], "time": 0},
                                                                           {"color": [0, 0, 1, 1], "time": 1}]}},
             "collision": {"enabled": true, "planes": ["plane"], "sendCollisionMessages": true}}}]}
      ]})",
                                             "inline scene");
    // Three, not four: "Floor" is nested under "Outline" and is no root. This is an ASSERT because
    // roots[1] and roots[2] are indexed below.
    ASSERT_EQ(roots.size(), 3u);
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->FieldOfView(), 40);
    EXPECT_EQ(camera->ClearFlags(), CameraClearFlags::SolidColor);
    // The hex string gives no alpha, and the colour must come out opaque.
    EXPECT_EQ(camera->BackgroundColor().ToColor32(), Color32(0x33, 0x66, 0x99, 255));
    // The file's plain 5 must read back as these two flags combined.
    EXPECT_EQ(camera->GetDepthTextureMode(), DepthTextureDepth | DepthTextureMotionVectors);
    EXPECT_EQ(camera->CullingMask(), 7);

    const Light* light = roots[1]->GetComponent<Light>();
    EXPECT_EQ(light->Shadows(), LightShadows::Hard);
    EXPECT_FLOAT_EQ(light->Intensity(), 0.8f);
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).ActiveSun(), light);

    const LineRenderer* line = roots[2]->GetComponent<LineRenderer>();
    EXPECT_EQ(line->PositionCount(), 3);
    EXPECT_TRUE(line->Loop());
    EXPECT_EQ(line->Alignment(), LineAlignment::TransformZ);
    EXPECT_EQ(line->ShadowCasting(), ShadowCastingMode::Off);
    EXPECT_FLOAT_EQ(line->WidthMultiplier(), 0.15f);

    ParticleSystem* ps = roots[2]->GetComponent<ParticleSystem>();
    EXPECT_FALSE(ps->Main().loop);
    EXPECT_EQ(ps->Main().startSpeed.constantMax, 3);
    EXPECT_EQ(ps->Main().stopAction, ParticleSystemStopAction::Callback);
    ASSERT_EQ(ps->Emission().bursts.size(), 1u);
    EXPECT_EQ(ps->Emission().bursts[0].count, 4);
    // Halfway between the red key at 0 and the blue key at 1, so each gives half: (0.5, 0, 0.5,
    // 1).
    EXPECT_EQ(ps->ColorOverLifetime().color.Evaluate(0.5f), Color(0.5f, 0, 0.5f, 1));
    ASSERT_EQ(ps->Collision().planes.size(), 1u);
    // "plane" in the file is an id, not a name: it must resolve to the transform of "Floor", the
    // first child of the object that carries the particle system.
    EXPECT_EQ(ps->Collision().planes[0].Get(), &roots[2]->GetTransform().GetChild(0));
    EXPECT_TRUE(ps->IsPlaying()) << "play on awake";
}

// An enum name that doesn't exist must stop the load with a ParseError whose message contains the
// field's name.
TEST(RenderFieldsTest, BadEnumNameIsAnErrorNamingThePlace) {
    TestWorld tw;
    try {
        SceneLoader::LoadText(R"({"version": 1, "objects": [{"components": [
            {"type": "Light", "fields": {"_shadows": "Blurry"}}]}]})",
                              "bad.json");
        // Reached when LoadText returns normally; without this line a load that threw nothing
        // would skip the catch and its check.
        ADD_FAILURE() << "accepted";
    } catch (const ParseError& e) {
        EXPECT_NE(std::string(e.what()).find("_shadows"), std::string::npos) << e.what();
    }
    // The world outlives the failed load, so a light left over from the half-read file would show
    // up here as the active sun.
    EXPECT_EQ(RenderSystem::Of(tw.GetWorld()).ActiveSun(), nullptr) << "nothing of the file is left";
}

}  // namespace
}  // namespace engine::testing
