#pragma once

#include <cstdint>

#include "engine/math/Rect.h"

namespace engine {

struct Resolution {
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 60;
    friend bool operator==(const Resolution&, const Resolution&) = default;
};

struct ScreenState {
    int32_t width = 540;
    int32_t height = 960;
    float dpi = 160;
    // Empty (zero size) means the whole screen, less the insets below.
    Rect safeArea{0, 0, 0, 0};
    // Pixels cut off each edge (a desktop run simulating a notched phone), kept as insets so the
    // safe area follows the screen when its size changes.
    float safeInsetLeft = 0, safeInsetBottom = 0, safeInsetRight = 0, safeInsetTop = 0;
    bool fullScreen = false;
    int32_t refreshRate = 60;
    // Set when the game asks for another rendering resolution; the platform picks it up.
    bool resolutionChanged = false;
};

class Screen {
public:
    static int32_t Width();
    static int32_t Height();
    static float Dpi();
    static Rect SafeArea();
    static bool FullScreen();
    static Resolution CurrentResolution();
    // The size the game renders at; the window or the phone's surface scales it to the display.
    static void SetResolution(int32_t width, int32_t height, bool fullScreen);

    static ScreenState& State();
};

}  // namespace engine
