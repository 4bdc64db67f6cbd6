#include "engine/platform/SdlInput.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

struct MapCase {
    float wx, wy;
    int32_t windowW, windowH, screenW, screenH;
    float sx, sy;
};

TEST(SdlInputTest, WindowPointsLandOnTheLetterboxedScreen) {
    const MapCase cases[] = {
        {0, 0, 540, 960, 540, 960, 0, 960},  // top-left of the window is the screen's top-left
        {540, 960, 540, 960, 540, 960, 540, 0},
        {100, 200, 1080, 1920, 540, 960, 50, 860},  // a window twice the size
        {230, 0, 1000, 960, 540, 960, 0, 960},      // bars left and right: the image starts at 230
        {500, 480, 1000, 960, 540, 960, 270, 480},
        {0, 0, 1000, 960, 540, 960, -230, 960},     // in the bar: off the screen
        {270, 320, 540, 1280, 540, 960, 270, 800},  // bars above and below (160 each)
    };
    for (const MapCase& c : cases) {
        float sx = 0, sy = 0;
        SdlInput::WindowToScreen(c.wx, c.wy, c.windowW, c.windowH, c.screenW, c.screenH, sx, sy);
        EXPECT_NEAR(sx, c.sx, 1e-3) << c.wx << "," << c.wy << " in " << c.windowW << "x" << c.windowH;
        EXPECT_NEAR(sy, c.sy, 1e-3) << c.wx << "," << c.wy << " in " << c.windowW << "x" << c.windowH;
    }
}

TEST(SdlInputTest, FingersGetTheLowestFreeSmallId) {
    SdlInput in;
    EXPECT_EQ(in.FingerSlot(987654321, true), 0);
    EXPECT_EQ(in.FingerSlot(42, true), 1);
    EXPECT_EQ(in.FingerSlot(987654321, false), 0);  // the same finger keeps its id
    EXPECT_EQ(in.FingerSlot(7, false), -1);         // unknown and not going down
    in.ReleaseFinger(987654321);
    EXPECT_EQ(in.FingerSlot(5, true), 0);  // the first free id again
    EXPECT_EQ(in.FingerSlot(6, true), 2);
}

}  // namespace
}  // namespace engine
