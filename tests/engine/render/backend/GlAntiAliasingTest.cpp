// Multisample anti-aliasing on OpenGL: a slanted edge is smoothed with samples and hard without,
// whether the camera draws straight to the screen or through an image effect, which must see the
// resolved picture. They skip where no OpenGL context can be made.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/Graphics.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Primitives.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/components/MeshRenderer.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine::testing {
namespace {

// A plain copy, as the colour grade is at its neutral setting.
class CopyEffect final : public Component {
public:
    void OnRenderImage(RenderTexture& source, RenderTexture& destination) override {
        Graphics::Blit(source, destination);
    }
};

// Pixels of a white square turned 30 degrees on black that are neither: the edge's blend.
struct EdgeCount {
    int between = 0;
    int white = 0;
    int32_t screenSamples = 0;  // what the screen texture was drawn with
};

// Headless, only a frame with a screenshot due is drawn: that one must be smoothed as well.
EdgeCount DrawSlantedSquare(GlWorld& gl, int32_t samples, bool throughEffect, bool headless = false,
                            bool allowMsaa = true) {
    QualitySettings::SetAntiAliasing(samples);
    RenderSystem& renderer = RenderSystem::Of(gl.world->GetWorld());
    renderer.SetHeadless(headless);
    const std::filesystem::path shot = std::filesystem::temp_directory_path() / "gr-aa-headless.png";
    if (headless) renderer.CaptureScreenshot(shot);
    QualitySettings::SetShadows(ShadowQuality::Disable);
    Camera& camera = MakeCamera(*gl.world, Color::Black());
    camera.SetFieldOfView(60);
    camera.SetAllowMsaa(allowMsaa);
    if (throughEffect) camera.Owner().AddComponent<CopyEffect>();
    SceneObject& square = Primitives::CreateObject(PrimitiveType::Cube);
    square.GetTransform().SetPosition({0, 0, 4});
    square.GetTransform().SetEulerAngles({0, 0, 30});
    square.GetTransform().SetLocalScale({2, 2, 0.1f});
    auto white = std::make_shared<Material>("Unlit/Color");
    white->SetColor(Color::White());
    square.GetComponent<MeshRenderer>()->SetSharedMaterial(white);
    gl.world->Step();
    if (headless) {
        EXPECT_TRUE(std::filesystem::exists(shot));
        std::filesystem::remove(shot);
    }
    const Image image = gl.Screen();
    EdgeCount count;
    count.screenSamples = renderer.ScreenTarget().AntiAliasing();
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            const int g = image.At(x, y).g;
            if (g > 250) ++count.white;
            if (g > 8 && g < 247) ++count.between;
        }
    return count;
}

TEST(GlAntiAliasingTest, SamplesSmoothASlantedEdgeAndNoSamplesLeaveItHard) {
    struct Row {
        int32_t samples;
        bool throughEffect;
        bool headless;
        bool smooth;
    };
    for (const Row& row :
         {Row{1, false, false, false}, Row{4, false, false, true}, Row{2, false, false, true},
          Row{1, true, false, false}, Row{4, true, false, true}, Row{4, true, true, true}, Row{1, true, true, false}}) {
        GlWorld gl(64, 64);
        GR_REQUIRE_GL(gl);
        SCOPED_TRACE(std::to_string(row.samples) + " samples" + (row.throughEffect ? ", through an effect" : "") +
                     (row.headless ? ", a headless screenshot" : ""));
        const EdgeCount count = DrawSlantedSquare(gl, row.samples, row.throughEffect, row.headless);
        // The square covers about a fifth of the screen in every row: the same picture, only its
        // edge changes.
        EXPECT_GT(count.white, 600);
        EXPECT_LT(count.white, 1000);
        if (row.smooth)
            EXPECT_GT(count.between, 60) << "the edge's pixels blend the square into the background";
        else
            EXPECT_EQ(count.between, 0) << "without samples every pixel is the square's or the background's";
    }
}

// The screen holds samples only for a camera that draws its edges straight into it: behind an
// effect the camera's own image is sampled and the effect's copy has no edges, and a camera that
// does not allow anti-aliasing draws hard edges either way.
TEST(GlAntiAliasingTest, TheScreenTakesSamplesOnlyForACameraThatDrawsEdgesIntoIt) {
    struct Row {
        bool throughEffect;
        bool allowMsaa;
        int32_t screenSamples;
        bool smooth;
    };
    for (const Row& row : {Row{false, true, 4, true}, Row{true, true, 1, true}, Row{false, false, 1, false},
                           Row{true, false, 1, false}}) {
        GlWorld gl(64, 64);
        GR_REQUIRE_GL(gl);
        SCOPED_TRACE(std::string(row.throughEffect ? "through an effect" : "straight") +
                     (row.allowMsaa ? "" : ", anti-aliasing not allowed"));
        const EdgeCount count = DrawSlantedSquare(gl, 4, row.throughEffect, false, row.allowMsaa);
        EXPECT_EQ(count.screenSamples, row.screenSamples);
        EXPECT_GT(count.white, 600);
        if (row.smooth)
            EXPECT_GT(count.between, 60);
        else
            EXPECT_EQ(count.between, 0);
    }
}

TEST(GlAntiAliasingTest, OpenGlEsResolvesTheSamplesToo) {
    GlWorld gl(64, 64, true);
    GR_REQUIRE_GL(gl);
    if (!gl.gl->IsGles()) GTEST_SKIP() << "no OpenGL ES context here: " << gl.gl->DeviceDescription();
    EXPECT_GT(DrawSlantedSquare(gl, 4, false).between, 60);
}

// Pixels read twice without drawing in between, and a picture drawn again after a read, give
// the same: a read resolves what was drawn, and leaves the target ready for more.
TEST(GlAntiAliasingTest, ReadingTheScreenTwiceOrDrawingAfterAReadKeepsThePicture) {
    GlWorld gl(64, 64);
    GR_REQUIRE_GL(gl);
    const EdgeCount first = DrawSlantedSquare(gl, 4, false);
    const Image once = gl.Screen();
    EXPECT_EQ(gl.Screen().rgba, once.rgba);
    gl.world->Step();
    EXPECT_EQ(gl.Screen().rgba, once.rgba);
    EXPECT_GT(first.between, 60);
}

}  // namespace
}  // namespace engine::testing
