/*
 * Turns SDL mouse, touch and focus events into pushes on the world's input system. Connect hangs
 * one hook on the loop; for each event the hook refreshes the screen and window sizes in a shared
 * translator and then calls Translate, which maps the position and pushes the result. The sizes
 * have to be set before Translate runs, because the mapping and the finger fractions both depend
 * on them. The finger table lives in the same translator, so a touch keeps its number from finger
 * down to finger up or to the loss of focus.
 */
#include "engine/platform/SdlInput.h"

#include <algorithm>
#include <memory>

#include <SDL.h>

#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlayerLoop.h"

namespace engine {

// For a 1000x1000 window showing a 500x1000 screen, scale is min(2, 1) = 1 and offsetX is 250, so
// the window point (300, 100) becomes (50, 900). Nothing is clamped: a point on the left bar, say
// x = 100, gives sx = -150, outside the screen.
void SdlInput::WindowToScreen(float wx, float wy, int32_t windowWidth, int32_t windowHeight, int32_t screenWidth,
                              int32_t screenHeight, float& sx, float& sy) {
    // A size of zero or less counts as 1, which keeps scale above zero for the divisions below.
    const float ww = static_cast<float>(windowWidth > 0 ? windowWidth : 1);
    const float wh = static_cast<float>(windowHeight > 0 ? windowHeight : 1);
    // With no screen size known yet the window's stands in, so scale is 1, both offsets are 0 and
    // only the y flip remains.
    const float sw = static_cast<float>(screenWidth > 0 ? screenWidth : (windowWidth > 0 ? windowWidth : 1));
    const float sh = static_cast<float>(screenHeight > 0 ? screenHeight : (windowHeight > 0 ? windowHeight : 1));
    // The screen image fills the window as far as its aspect allows, centred.
    const float scale = std::min(ww / sw, wh / sh);
    const float offsetX = (ww - sw * scale) * 0.5f;
    const float offsetY = (wh - sh * scale) * 0.5f;
    sx = (wx - offsetX) / scale;
    // SDL counts rows from the top; our screen points count from the bottom.
    sy = sh - (wy - offsetY) / scale;
}

// Known fingers are looked up before a free slot is taken, so a second down event for the same
// finger keeps its number. If fingers 7 and 9 hold slots 0 and 1 and 7 lifts, the next new finger
// gets slot 0 while 9 stays at 1.
int32_t SdlInput::FingerSlot(int64_t sdlFinger, bool create) {
    for (std::size_t i = 0; i < _fingers.size(); ++i)
        if (_fingers[i] == sdlFinger) return static_cast<int32_t>(i);
    if (!create) return -1;
    for (std::size_t i = 0; i < _fingers.size(); ++i)
        if (_fingers[i] == -1) {
            _fingers[i] = sdlFinger;
            return static_cast<int32_t>(i);
        }
    _fingers.push_back(sdlFinger);
    return static_cast<int32_t>(_fingers.size() - 1);
}

// The slot is marked free, not erased: erasing it would shift the numbers of fingers still down.
void SdlInput::ReleaseFinger(int64_t sdlFinger) {
    for (auto& f : _fingers)
        if (f == sdlFinger) f = -1;
}

bool SdlInput::Translate(const SDL_Event& event, InputSystem& input) {
    float x = 0, y = 0;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touch screens also report their fingers as a mouse; we have the fingers already.
            if (event.button.which == SDL_TOUCH_MOUSEID) return false;
            int32_t button = -1;
            if (event.button.button == SDL_BUTTON_LEFT)
                button = 0;
            else if (event.button.button == SDL_BUTTON_RIGHT)
                button = 1;
            else if (event.button.button == SDL_BUTTON_MIDDLE)
                button = 2;
            // Buttons other than these three, such as side buttons, are dropped.
            if (button < 0) return false;
            WindowToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y), x, y);
            input.PushMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, x, y);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
            WindowToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y), x, y);
            input.PushMouseMove(x, y);
            return true;
        case SDL_MOUSEWHEEL:
            if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
            input.PushMouseScroll(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            WindowToScreen(event.tfinger.x * static_cast<float>(_windowWidth),
                           event.tfinger.y * static_cast<float>(_windowHeight), x, y);
            const auto sdlFinger = static_cast<int64_t>(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                input.PushTouch(FingerSlot(sdlFinger, true), TouchPhase::Began, x, y);
            } else {
                const int32_t id = FingerSlot(sdlFinger, false);
                // A finger without a slot, for example one forgotten when focus was lost, is
                // ignored until it goes down again, so no move or end is pushed without a
                // beginning.
                if (id < 0) return false;
                if (event.type == SDL_FINGERMOTION) {
                    input.PushTouch(id, TouchPhase::Moved, x, y);
                } else {
                    input.PushTouch(id, TouchPhase::Ended, x, y);
                    ReleaseFinger(sdlFinger);
                }
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Fingers and buttons held while the window lost focus would never be released.
                input.Reset();
                std::fill(_fingers.begin(), _fingers.end(), -1);
            }
            // False even after the reset, since nothing was pushed.
            return false;
        default: return false;
    }
}

namespace {

// Other event types give 0, which is no valid SDL window id; the lookup in Connect then finds
// nothing and falls back to the window under the mouse.
uint32_t WindowIdOf(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID;
        case SDL_MOUSEMOTION: return e.motion.windowID;
        case SDL_MOUSEWHEEL: return e.wheel.windowID;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return e.tfinger.windowID;
        case SDL_WINDOWEVENT: return e.window.windowID;
        default: return 0;
    }
}

}  // namespace

void SdlInput::Connect(PlayerLoop& loop) {
    // std::function copies its callable, so the translator is shared: all copies of the hook work
    // on one finger table, which lives as long as they do.
    auto translator = std::make_shared<SdlInput>();
    loop.AddEventHook([translator](const SDL_Event& event) {
        if (!World::HasCurrent()) return;
        World& world = World::Current();
        translator->SetScreenSize(world.GetScreen().width, world.GetScreen().height);
        SDL_Window* window = SDL_GetWindowFromID(WindowIdOf(event));
        // If this finds no window either, the translator keeps the size from the last event.
        if (window == nullptr) window = SDL_GetMouseFocus();
        if (window != nullptr) {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            translator->SetWindowSize(w, h);
        }
        translator->Translate(event, InputSystem::Of(world));
    });
}

}  // namespace engine
