#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/ui/UIDemoScreen.h"

namespace engine {
namespace {

using testing::ColorDistance;

// Pixel of the screen at canvas-reference coordinates (the demo's canvas is 540 x 960 units,
// origin bottom-left).
Color32 At(const Image& image, float x, float y) {
    const float sx = static_cast<float>(image.width) / 540.0f, sy = static_cast<float>(image.height) / 960.0f;
    return image.At(static_cast<int32_t>(x * sx), static_cast<int32_t>(y * sy));
}

// Desktop OpenGL and OpenGL ES (the phone's API) alike.
class UIRenderTest : public ::testing::TestWithParam<bool> {};

TEST_P(UIRenderTest, DemoScreenDrawsOverTheWorldInFewDrawCalls) {
    testing::GlWorld gw(540, 960, GetParam());
    GR_REQUIRE_GL(gw);
    testing::MakeCamera(*gw.world, Color(0.05f, 0.07f, 0.12f));
    uitest::DemoScreen demo;
    demo.Build();
    gw.world->StepFrames(10);  // the disabled button's tint fades in over a tenth of a second
    gw.world->Step();
    // A still screen draws the previous frame's geometry again; the pixels below come from that.
    EXPECT_TRUE(UISystem::Of(gw.world->GetWorld()).ReusedGeometry());
    const Image shot = gw.Screen();
    if (const char* dir = std::getenv("GR_SCREENSHOT_DIR"))
        WritePng(std::filesystem::path(dir) / (GetParam() ? "ui-demo-gles.png" : "ui-demo.png"), shot);

    const Color32 background = Color(0.05f, 0.07f, 0.12f).ToColor32();
    const Color32 fill = Color(0.95f, 0.3f, 0.2f).ToColor32();
    const Color32 track = Color(0.25f, 0.25f, 0.3f).ToColor32();
    // The meter spans x 60..480 at y 740 (inner fill 64..476): 40 % of it is filled.
    EXPECT_LT(ColorDistance(At(shot, 80, 740), fill), 12);
    EXPECT_LT(ColorDistance(At(shot, 215, 752), fill), 12);   // just inside 40 %, above the label
    EXPECT_LT(ColorDistance(At(shot, 240, 752), track), 12);  // just past it
    EXPECT_LT(ColorDistance(At(shot, 460, 740), track), 12);
    EXPECT_LT(ColorDistance(At(shot, 10, 10), background), 12);
    // The toggle's check shows; the play button is green.
    EXPECT_LT(ColorDistance(At(shot, 210, 260), Color(0.1f, 0.6f, 0.2f).ToColor32()), 12);
    EXPECT_LT(ColorDistance(At(shot, 130, 480), Color(0.2f, 0.65f, 0.3f).ToColor32()), 12);
    // The masked list: rows show inside the view and nothing of them below it.
    EXPECT_LT(ColorDistance(At(shot, 300, 185), Color(0.35f, 0.3f, 0.5f).ToColor32()), 12);
    EXPECT_LT(ColorDistance(At(shot, 300, 15), background), 12);

    // Text: the title has bright glyph pixels in its line.
    int bright = 0;
    for (int x = 100; x < 440; ++x)
        if (At(shot, static_cast<float>(x), 870).r > 200) ++bright;
    EXPECT_GT(bright, 20);

    // One camera clear, then the UI: a handful of draw calls, not one per element.
    const RenderStats& stats = RenderSystem::Of(gw.world->GetWorld()).LastFrameStats();
    EXPECT_LE(UISystem::Of(gw.world->GetWorld()).LastStats().batches, 10);
    EXPECT_GE(UISystem::Of(gw.world->GetWorld()).LastStats().graphics, 30);
    EXPECT_LE(stats.drawCalls, 12);
}

INSTANTIATE_TEST_SUITE_P(Backends, UIRenderTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Gles" : "Desktop"; });

}  // namespace
}  // namespace engine
