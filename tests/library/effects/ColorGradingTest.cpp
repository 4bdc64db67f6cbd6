/*
 * Checks the colour grade at two levels: the values and keywords it writes into its material, and
 * the pixels its shader draws. The table test sets fields, calls UpdateMaterial and reads the
 * material back, with no drawing. The GL tests render a small frame through the real grading
 * material, or compile its shader for OpenGL ES, and skip where no suitable context can be had.
 * The asset root is set before assets are loaded and reset when a test finishes or skips.
 */
#include "library/effects/ColorGrading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/AssetDirectory.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/RenderAssetLoaders.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/components/MeshRenderer.h"
#include "engine/testing/SourceTree.h"
#include "tests/engine/render/RenderTestSupport.h"

using engine::Color;
using engine::Material;
using engine::Vector4;
using library::ColorGrading;

namespace {

std::filesystem::path Assets() { return engine::testing::SourceTree() / "assets"; }

// The defaults are the shader values of a neutral grade, so a case states only what its setting
// changes and the rest is still compared with neutral. The fields blurValue, central and side
// count only when their keyword is expected.
struct Expected {
    Color color = Color::White();
    float hueCos = 1, hueSin = 0, hueVector = 0;
    float contrast = 1, brightness = 0.5f, saturation = 1;
    bool blur = false, sharpen = false, vignette = false;
    float blurValue = 0, central = 0, side = 0;
    float vignetteAmount = 1, vignetteSoftness = 0.999f;
};

// The setter works on a newly added component, so no case inherits settings from the one before.
struct GradeCase {
    const char* what;
    std::function<void(ColorGrading&)> set;
    Expected expected;
};

TEST(ColorGradingTest, SettingsBecomeTheShaderValuesAndKeywords) {
    const std::vector<GradeCase> cases = {
        {"defaults", [](ColorGrading&) {}, {}},
        {"hue 180", [](ColorGrading& g) { g.Main.Hue = 180; },
         [] {
             Expected e;
             // At 180 degrees the cosine is -1 and the sine 0. The vector entry equals (1 - cos) /
             // sqrt(3) = 2 / 1.7321 = 1.1547, which is 0 at hue 0, as in the defaults.
             e.hueCos = -1, e.hueSin = 0, e.hueVector = 1.1547f;
             return e;
         }()},
        {"tint times intensity, all four channels",
         [](ColorGrading& g) { g.Main.Color = Color(1, 0.5f, 0.25f, 1), g.Main.ColorIntensity = 2; },
         [] {
             Expected e;
             // The results are not clamped to 1, and alpha is doubled along with the colours.
             e.color = Color(2, 1, 0.5f, 2);
             return e;
         }()},
        {"contrast, brightness, saturation",
         [](ColorGrading& g) { g.Main.Contrast = 0.2f, g.Main.Brightness = -0.4f, g.Main.Saturation = -1; },
         [] {
             Expected e;
             // Contrast is 1 + 0.2 and saturation 1 - 1. Brightness is centred on 0.5 and moves by
             // half the setting: 0.5 - 0.4 / 2 = 0.3.
             e.contrast = 1.2f, e.brightness = 0.3f, e.saturation = 0;
             return e;
         }()},
        {"sharpness 0.5", [](ColorGrading& g) { g.Sharpness = 0.5f; },
         [] {
             Expected e;
             // The centre weight is 1 + 4 x 0.4 = 2.6, so taking away four neighbours at 0.4
             // leaves a sum of 1 and a flat area keeps its colour.
             e.sharpen = true, e.central = 2.6f, e.side = 0.4f;
             return e;
         }()},
        {"blur 1.5", [](ColorGrading& g) { g.Blur = 1.5f; },
         [] {
             Expected e;
             e.blur = true, e.blurValue = 1.5f;
             return e;
         }()},
        {"vignette 0.3, softness 0.2", [](ColorGrading& g) { g.VignetteAmount = 0.3f, g.VignetteSoftness = 0.2f; },
         [] {
             Expected e;
             // The amount arrives inverted, 1 - 0.3 = 0.7, and the softness value equals 0.7 - 0.2
             // = 0.5.
             e.vignette = true, e.vignetteAmount = 0.7f, e.vignetteSoftness = 0.5f;
             return e;
         }()},
    };
    engine::testing::TestWorld world;
    engine::AssetDirectory::SetRoot(Assets());
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto& grading = world.Create("Camera").AddComponent<ColorGrading>();
        // Any material can hold the values, since nothing is drawn here. It has to be assigned
        // before UpdateMaterial, which writes into it.
        grading.Material = std::make_shared<Material>("Hidden/BlitCopy");
        c.set(grading);
        grading.UpdateMaterial();
        const Material& m = *grading.Material;
        const Expected& e = c.expected;
        // The tints and their doubles are exact in binary floating point, so they can be compared
        // for equality; the values below get a tolerance.
        EXPECT_EQ(m.GetColor(ColorGrading::IDColor), e.color);
        EXPECT_NEAR(m.GetFloat("_HueCos"), e.hueCos, 1e-5f);
        EXPECT_NEAR(m.GetFloat("_HueSin"), e.hueSin, 1e-5f);
        const Vector4 hv = m.GetVector("_HueVector");
        EXPECT_NEAR(hv.x, e.hueVector, 1e-4f);
        EXPECT_NEAR(hv.z, e.hueVector, 1e-4f);
        EXPECT_EQ(hv.w, 0.0f);
        EXPECT_NEAR(m.GetFloat("_Contrast"), e.contrast, 1e-6f);
        EXPECT_NEAR(m.GetFloat("_Brightness"), e.brightness, 1e-6f);
        EXPECT_NEAR(m.GetFloat("_Saturation"), e.saturation, 1e-6f);
        EXPECT_EQ(m.IsKeywordEnabled("BLUR"), e.blur);
        EXPECT_EQ(m.IsKeywordEnabled("SHARPEN"), e.sharpen);
        EXPECT_EQ(m.IsKeywordEnabled("VIGNETTE"), e.vignette);
        // The blur and sharpen numbers are compared only with their keyword on. The vignette pair
        // is compared in each case, since 1 and 0.999 are expected even with its keyword off.
        if (e.blur) {
            EXPECT_FLOAT_EQ(m.GetFloat("_Blur"), e.blurValue);
        }
        if (e.sharpen) {
            EXPECT_NEAR(m.GetFloat("_CentralFactor"), e.central, 1e-6f);
            EXPECT_NEAR(m.GetFloat("_SideFactor"), e.side, 1e-6f);
        }
        EXPECT_NEAR(m.GetFloat("_VignetteAmount"), e.vignetteAmount, 1e-6f);
        EXPECT_NEAR(m.GetFloat("_VignetteSoftness"), e.vignetteSoftness, 1e-6f);
    }

    // Switching a part off again takes its keyword away.
    auto& grading = world.Create("Camera").AddComponent<ColorGrading>();
    grading.Material = std::make_shared<Material>("Hidden/BlitCopy");
    grading.Blur = 1, grading.Sharpness = 1, grading.VignetteAmount = 0.5f;
    grading.UpdateMaterial();
    grading.Blur = 0, grading.Sharpness = 0, grading.VignetteAmount = 0;
    // The same material is updated a second time, so a keyword left over from the first update
    // would show up below.
    grading.UpdateMaterial();
    EXPECT_TRUE(grading.Material->ShaderKeywords().empty());
    engine::AssetDirectory::ResetRoot();
}

// The level's grade on a real image: the grading shader file, compiled for desktop GL.
class GradedScene {
public:
    // With flat black ambient light, no shadows and no objects added, the camera's background
    // colour fills the image and the expected pixel is known. The scene keeps a reference to the
    // world inside gl, so gl must outlive it.
    explicit GradedScene(engine::testing::GlWorld& gl) : tw(*gl.world) {
        engine::RenderSettings::SetAmbientMode(engine::AmbientMode::Flat);
        engine::RenderSettings::SetAmbientSkyColor(Color::Black());
        engine::QualitySettings::SetShadows(engine::ShadowQuality::Disable);
        camera = &engine::testing::MakeCamera(tw, Color(0.8f, 0.2f, 0.1f, 1));
        grading = &camera->Owner().AddComponent<ColorGrading>();
        grading->Material = engine::RenderAssetLoaders::LoadMaterial("Effects/ColorGrading");
    }
    engine::testing::TestWorld& tw;
    engine::Camera* camera = nullptr;
    ColorGrading* grading = nullptr;
};

TEST(ColorGradingGl, FullDesaturationGivesGreyAndNeutralSettingsChangeNothing) {
    engine::AssetDirectory::SetRoot(Assets());
    {
        // The block makes the GL world go away before the asset root is reset after it.
        engine::testing::GlWorld gl(32, 32);
        if (!gl.Ready()) {
            // GTEST_SKIP returns from the test at once, so the reset after the block would not be
            // reached.
            engine::AssetDirectory::ResetRoot();
            GTEST_SKIP() << gl.skipReason;
        }
        GradedScene scene(gl);
        ASSERT_NE(scene.grading->Material, nullptr);
        gl.world->Step();
        // 0.8, 0.2 and 0.1 times 255 are 204, 51 and 25.5; the distance of 4 leaves room for
        // rounding.
        EXPECT_LE(engine::testing::ColorDistance(gl.Screen().At(16, 16), engine::Color32(204, 51, 26, 255)), 4)
            << "neutral grade: the image as rendered";
        scene.grading->Main.Saturation = -1;
        gl.world->Step();
        const engine::Color32 grey = gl.Screen().At(16, 16);
        EXPECT_LE(std::abs(grey.r - grey.g), 1);
        EXPECT_LE(std::abs(grey.g - grey.b), 1);
        // Luma of (0.8, 0.2, 0.1): 0.2126 x 0.8 + 0.7152 x 0.2 + 0.0722 x 0.1.
        EXPECT_NEAR(grey.r, 82, 3);
        // Saturation returns to neutral so that the centre can be compared with the original
        // colour while blur, sharpening and vignette are all on.
        scene.grading->Main.Saturation = 0;
        scene.grading->VignetteAmount = 0.6f;
        scene.grading->Sharpness = 0.5f;
        scene.grading->Blur = 1;
        gl.world->Step();
        EXPECT_LE(engine::testing::ColorDistance(gl.Screen().At(16, 16), engine::Color32(204, 51, 26, 255)), 4)
            << "a flat image stays flat in the middle under sharpening and blur";
        EXPECT_LE(engine::testing::ColorDistance(gl.Screen().At(0, 0), engine::Color32(0, 0, 0, 255)), 4)
            << "the corner under the vignette";
    }
    engine::AssetDirectory::ResetRoot();
}

TEST(ColorGradingGl, TheGradingShaderCompilesAsGlslEs300WithEveryKeyword) {
    engine::AssetDirectory::SetRoot(Assets());
    {
        engine::testing::GlWorld gl(8, 8, true);
        // A context may be ready without being an OpenGL ES one, so both are asked.
        if (!gl.Ready() || !gl.gl->IsGles()) {
            engine::AssetDirectory::ResetRoot();
            GTEST_SKIP() << "no OpenGL ES context here";
        }
        const auto shader = engine::RenderAssetLoaders::LoadShader("Effects/ColorGrading");
        ASSERT_NE(shader, nullptr);
        // The two calls cover the ends of the keyword range: the bare shader, then the code of all
        // three parts together.
        EXPECT_EQ(gl.gl->Compile(*shader), "");
        EXPECT_EQ(gl.gl->Compile(*shader, {"BLUR", "SHARPEN", "VIGNETTE"}), "");
    }
    engine::AssetDirectory::ResetRoot();
}

}  // namespace
