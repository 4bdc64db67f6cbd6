/*
 * Checks how the safe area follows from screen size and insets.
 */
#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/testing/TestWorld.h"

namespace engine {
namespace {

TEST(ScreenSafeAreaTest, InsetsFollowTheScreenAndAnExplicitAreaWins) {
    testing::TestWorld w;
    w.SetScreen(1080, 2340);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 1080, 2340));
    ScreenState& s = w.GetWorld().GetScreen();
    s.safeInsetTop = 130;
    s.safeInsetBottom = 90;
    // The area starts above the bottom inset and is 2340 - 130 - 90 = 2120 high.
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 90, 1080, 2120));
    w.SetScreen(540, 1170);
    // Insets keep their pixel size: 1170 - 130 - 90 = 950.
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 90, 540, 950));
    s.safeArea = Rect(0, 0, 500, 1000);
    EXPECT_EQ(Screen::SafeArea(), Rect(0, 0, 500, 1000));
}

}  // namespace
}  // namespace engine
