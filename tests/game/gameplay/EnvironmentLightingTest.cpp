/*
 * Checks that the lighting component carries its ambient and fog fields into the global render
 * settings, can read them back, and limits the main camera's far plane to what the fog leaves
 * visible. The settings are static and shared, so the first two tests put them into a differing
 * state beforehand to make the component's effect visible. Creation applies the fields at once,
 * while the far plane is checked after a stepped frame.
 */
#include "game/gameplay/EnvironmentLighting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/components/Camera.h"
#include "engine/testing/TestWorld.h"

using engine::Color;
using engine::FogMode;
using engine::RenderSettings;
using engine::testing::TestWorld;
using game::EnvironmentLighting;

namespace {

// Compares channel by channel with float tolerance, alpha included, so a failure shows which
// channel differs.
void ExpectColor(const Color& a, const Color& b) {
    EXPECT_FLOAT_EQ(a.r, b.r);
    EXPECT_FLOAT_EQ(a.g, b.g);
    EXPECT_FLOAT_EQ(a.b, b.b);
    EXPECT_FLOAT_EQ(a.a, b.a);
}

}  // namespace

TEST(EnvironmentLightingTest, ALevelsObjectSetsAmbientAndFogAsItIsCreatedAndDropsTheSky) {
    TestWorld w;
    // A flat mode and a sky are set first, so the Trilight mode and the empty sky found below can
    // only come from the component.
    RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
    RenderSettings::SetSkybox(std::make_shared<engine::Material>(engine::Shader::Find("Unlit/Color")));
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Lighting", "components": [
        {"type": "EnvironmentLighting", "fields": {
          "AmbientSkyColor": [0.6, 0.7, 0.9, 1], "AmbientEquatorColor": [0.4, 0.4, 0.5, 1],
          "AmbientGroundColor": [0.2, 0.15, 0.1, 1], "Fog": true, "FogColor": [0.7, 0.8, 0.95, 1],
          "FogMode": "Linear", "FogStartDistance": 40, "FogEndDistance": 160, "FogDensity": 0.02}}]}]})",
                                  "lighting.json");
    // No frame is stepped after loading: the settings must already be in place when the load
    // returns.
    EXPECT_EQ(RenderSettings::GetAmbientMode(), engine::AmbientMode::Trilight);
    EXPECT_EQ(RenderSettings::Skybox(), nullptr);
    ExpectColor(RenderSettings::AmbientSkyColor(), Color(0.6f, 0.7f, 0.9f, 1));
    ExpectColor(RenderSettings::AmbientEquatorColor(), Color(0.4f, 0.4f, 0.5f, 1));
    ExpectColor(RenderSettings::AmbientGroundColor(), Color(0.2f, 0.15f, 0.1f, 1));
    EXPECT_TRUE(RenderSettings::Fog());
    ExpectColor(RenderSettings::FogColor(), Color(0.7f, 0.8f, 0.95f, 1));
    EXPECT_EQ(RenderSettings::GetFogMode(), FogMode::Linear);
    EXPECT_FLOAT_EQ(RenderSettings::FogStartDistance(), 40);
    EXPECT_FLOAT_EQ(RenderSettings::FogEndDistance(), 160);
    EXPECT_FLOAT_EQ(RenderSettings::FogDensity(), 0.02f);
}

TEST(EnvironmentLightingTest, DefaultsTurnFogOffAndFetchCapturesAHandMadeLook) {
    TestWorld w;
    RenderSettings::SetFog(true);
    // Adding the component applies its default fields immediately, which is what turns off the fog
    // set just above.
    EnvironmentLighting& lighting = w.Create("Lighting").AddComponent<EnvironmentLighting>();
    EXPECT_FALSE(RenderSettings::Fog());
    ExpectColor(RenderSettings::AmbientSkyColor(), Color(0.5f, 0.5f, 0.5f, 1));
    ExpectColor(RenderSettings::AmbientGroundColor(), Color(0, 0, 0, 0));

    RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
    RenderSettings::SetAmbientEquatorColor(Color(0.3f, 0.2f, 0.1f, 1));
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Exponential);
    RenderSettings::SetFogDensity(0.05f);
    RenderSettings::SetFogEndDistance(90);
    // Copies the current settings into the fields. It also puts the ambient mode back to Trilight,
    // so the flat mode set above does not survive the fetch.
    lighting.FetchFromScene();
    EXPECT_EQ(RenderSettings::GetAmbientMode(), engine::AmbientMode::Trilight);
    ExpectColor(lighting.AmbientEquatorColor, Color(0.3f, 0.2f, 0.1f, 1));
    EXPECT_TRUE(lighting.Fog);
    EXPECT_EQ(lighting.FogMode, FogMode::Exponential);
    EXPECT_FLOAT_EQ(lighting.FogDensity, 0.05f);
    EXPECT_FLOAT_EQ(lighting.FogEndDistance, 90);

    // What was fetched applies back unchanged.
    RenderSettings::SetFog(false);
    lighting.ApplyToScene();
    EXPECT_TRUE(RenderSettings::Fog());
    EXPECT_EQ(RenderSettings::GetFogMode(), FogMode::Exponential);
}

// Past the fog's visible distance a thing shows less than one step of 8-bit colour of itself, so
// the main camera stops there; a fog that hides nothing, or a camera that already stops sooner,
// keeps the camera's own far plane.
TEST(EnvironmentLightingTest, TheMainCameraSeesNoFartherThanTheFogLetsAnythingShow) {
    struct Row {
        const char* name;
        bool fog;
        FogMode mode;
        // Linear fog is decided by start and end, the two exponential modes by density alone,
        // which is why their rows leave the distances at 0.
        float start, end, density;
        float cameraFar;
        float expectedFar;
    };
    // Squared fog leaves exp(-(density * d)^2) of a thing's colour. Setting that to 1/255 gives d
    // = sqrt(ln 255) / density, or 2.354 / 0.01.
    const float expSquared = std::sqrt(std::log(255.0f)) / 0.01f;  // about 235
    // Here the visible share is exp(-density * d), so d = ln 255 / density, or 5.541 / 0.02.
    const float exponential = std::log(255.0f) / 0.02f;            // about 277
    for (const Row& row :
         {Row{"linear", true, FogMode::Linear, 50, 150, 0.01f, 400, 150},
          Row{"exponential squared", true, FogMode::ExponentialSquared, 0, 0, 0.01f, 400, expSquared},
          Row{"exponential", true, FogMode::Exponential, 0, 0, 0.02f, 400, exponential},
          Row{"a nearer camera", true, FogMode::Linear, 50, 150, 0.01f, 100, 100},
          Row{"no fog", false, FogMode::Linear, 50, 150, 0.01f, 400, 400},
          Row{"linear fog that ends before it starts", true, FogMode::Linear, 150, 50, 0.01f, 400, 400},
          Row{"no density", true, FogMode::ExponentialSquared, 0, 0, 0.0f, 400, 400}}) {
        SCOPED_TRACE(row.name);
        TestWorld w;
        engine::Camera& camera = w.Create("Main Camera").AddComponent<engine::Camera>();
        camera.SetIsMain(true);
        // The camera's own far plane acts as an upper limit: linear fog ending at 150 cuts 400
        // down to 150 but leaves 100 alone.
        camera.SetFarClipPlane(row.cameraFar);
        auto& lighting = w.Create("Lighting").AddComponent<EnvironmentLighting>();
        // The fields change after creation has already applied the defaults, so the limit has to
        // be worked out from their values during the step below.
        lighting.Fog = row.fog;
        lighting.FogMode = row.mode;
        lighting.FogStartDistance = row.start;
        lighting.FogEndDistance = row.end;
        lighting.FogDensity = row.density;
        w.Step();
        // Fog that ends before it starts, or has zero density, gives no usable distance, so those
        // rows expect the camera's 400 unchanged.
        EXPECT_NEAR(camera.FarClipPlane(), row.expectedFar, 0.01f);
    }
}
