/*
 * Answers screen queries from the current world's ScreenState, keeping no copy here. SetResolution
 * changes that same record, so later queries see the new size at once.
 */
#include "engine/core/Screen.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

ScreenState& Screen::State() { return World::Current().GetScreen(); }

int32_t Screen::Width() { return State().width; }
int32_t Screen::Height() { return State().height; }
float Screen::Dpi() { return State().dpi; }
bool Screen::FullScreen() { return State().fullScreen; }

Rect Screen::SafeArea() {
    const ScreenState& s = State();
    // An explicit safe area wins over the insets. Without one, a 540 by 960 screen with a top
    // inset of 60 yields 540 by 900 at 0, 0.
    if (s.safeArea.width > 0 && s.safeArea.height > 0) return s.safeArea;
    const float width = std::max(0.0f, static_cast<float>(s.width) - s.safeInsetLeft - s.safeInsetRight);
    const float height = std::max(0.0f, static_cast<float>(s.height) - s.safeInsetBottom - s.safeInsetTop);
    return Rect{s.safeInsetLeft, s.safeInsetBottom, width, height};
}

Resolution Screen::CurrentResolution() {
    const ScreenState& s = State();
    return Resolution{s.width, s.height, s.refreshRate};
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullScreen) {
    ScreenState& s = State();
    // A refused size leaves the mode and the change flag untouched as well.
    if (width <= 0 || height <= 0) return;
    s.width = width;
    s.height = height;
    s.fullScreen = fullScreen;
    s.resolutionChanged = true;
}

}  // namespace engine
