#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/KeyCode.h"
#include "engine/platform/SdlWindow.h"

union SDL_Event;

namespace engine {

class World;

struct PlayerOptions {
    // No window: frames run as fast as they can, with the null renderer unless a screenshot
    // asks for pixels (then an offscreen OpenGL context is used).
    bool headless = false;
    int64_t frames = -1;        // -1: until the game quits or the window closes
    double fixedDeltaTime = 0;  // > 0: a manual clock advanced this much per frame
    // When set, the clock is manual and frame i (from 0) advances it by frameDelta(i) seconds
    // (a replay runs on its record's frame times).
    std::function<double(int64_t)> frameDelta;
    // Runs after the last frame (and the screenshot), while the world still stands.
    std::function<void(World&)> beforeShutdown;
    std::filesystem::path screenshot;
    // Above 0: a screenshot every this many frames too, named after `screenshot` with "-" and the
    // frame number (a series through a run, for before-and-after comparisons).
    int64_t screenshotEvery = 0;
    WindowOptions window;
};

struct PlayerSummary {
    int64_t frames = 0;
    double simulatedSeconds = 0;  // game time at the end
    int64_t drawCalls = 0;        // over the whole run
    int32_t lastFrameDrawCalls = 0;
    std::string renderer;  // "opengl" or "null"
    int32_t exitCode = 0;
    // SIGTERM, SIGINT or SIGHUP ended the run (0 if none): the game still quit in order, saving
    // as at any quit, and the exit code is 128 + the signal, as a shell reports a killed program.
    int32_t stopSignal = 0;
};

// The platform's main loop: makes the window and its OpenGL context (or none), the world on the
// right clock, then runs World::Frame until the game quits, the window closes or the frame count
// is reached. Between frames it reads the window's events (closing quits; minimising or losing
// focus pauses the game, which then runs no frames until it comes back), shows the frame, keeps
// the target frame rate and vertical sync, and takes the screenshot after the last frame.
class PlayerLoop {
public:
    using EventHook = std::function<void(const SDL_Event&)>;

    explicit PlayerLoop(PlayerOptions options);
    ~PlayerLoop();
    PlayerLoop(const PlayerLoop&) = delete;
    PlayerLoop& operator=(const PlayerLoop&) = delete;

    // The loop that is running, or nullptr.
    static PlayerLoop* Current() { return _current; }
    // Every window event goes to the hooks first (input plugs in here).
    void AddEventHook(EventHook hook) { _hooks.push_back(std::move(hook)); }
    // A key went down (pressed) or up; the repeats of a held key do not come here.
    using KeyHook = std::function<void(KeyCode, bool pressed)>;
    void AddKeyHook(KeyHook hook) { _keyHooks.push_back(std::move(hook)); }

    // Out of memory during a run ends the process at once with this code, without the quit hooks
    // (which save): a state made half-way must not replace the stored one.
    static constexpr int OutOfMemoryExitCode = 3;

    // `setup` prepares the world (build scenes, data folder, the first scene) before the first
    // frame. Throws EngineError when a screenshot was asked for and no OpenGL context can be had.
    PlayerSummary Run(const std::function<void(World&)>& setup);

    // Switches the shown window between the desktop's full screen and a window (the screen's size
    // follows from the next frame on); false without a shown window or when SDL refuses.
    bool ToggleFullscreen();
    // What the key hooks get for an SDL key code.
    static KeyCode ToKeyCode(int32_t sdlKey);

private:
    bool PumpEvents(World& world, SdlWindow& window);

    static inline PlayerLoop* _current = nullptr;
    PlayerOptions _options;
    std::vector<EventHook> _hooks;
    std::vector<KeyHook> _keyHooks;
    SdlWindow* _window = nullptr;  // while Run runs
    bool _minimized = false;
    bool _focusLost = false;
};

}  // namespace engine
