#pragma once

#include <cstdint>
#include <vector>

union SDL_Event;

namespace engine {

class InputSystem;
class PlayerLoop;

// Turns the window's SDL events into the input system's raw events. The window loop calls
// Translate for every event it polls. Positions become screen pixels of the rendering resolution
// from the bottom-left corner, assuming the screen image is shown scaled to fit the window and
// centred (the way the renderer presents it). SDL's finger ids become small numbers, the lowest
// free one first, so the first finger down is finger 0 as game code expects.
class SdlInput {
public:
    // The window's size in the units of its mouse events (SDL window coordinates).
    void SetWindowSize(int32_t width, int32_t height) { _windowWidth = width, _windowHeight = height; }
    // The rendering resolution (Screen::Width/Height).
    void SetScreenSize(int32_t width, int32_t height) { _screenWidth = width, _screenHeight = height; }

    // True when the event was an input event and has been pushed.
    bool Translate(const SDL_Event& event, InputSystem& input);

    // Feeds the running world's input system from the loop's window events, with the window's
    // size read from SDL and the screen's from the world. The window loop calls this once before
    // Run.
    static void Connect(PlayerLoop& loop);

    // Where a point of the window (SDL's coordinates: top-left origin, y down) lands on the
    // screen (bottom-left origin, y up), the screen being shown scaled to fit and centred.
    static void WindowToScreen(float wx, float wy, int32_t windowWidth, int32_t windowHeight, int32_t screenWidth,
                               int32_t screenHeight, float& sx, float& sy);
    // Our id for an SDL finger: the lowest free one when it goes down (create), -1 when unknown.
    int32_t FingerSlot(int64_t sdlFinger, bool create);
    void ReleaseFinger(int64_t sdlFinger);

private:
    void WindowToScreen(float wx, float wy, float& sx, float& sy) const {
        WindowToScreen(wx, wy, _windowWidth, _windowHeight, _screenWidth, _screenHeight, sx, sy);
    }

    int32_t _windowWidth = 0;
    int32_t _windowHeight = 0;
    int32_t _screenWidth = 0;
    int32_t _screenHeight = 0;
    std::vector<int64_t> _fingers;  // index = our finger id; -1 marks a free slot
};

}  // namespace engine
