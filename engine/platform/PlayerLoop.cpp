/*
 * Runs the player from setup to shutdown: it opens a window when pixels are needed, builds a world
 * on a real or manual clock, and drives frames until a quit request, the frame limit or a stop
 * signal. Each round handles SDL events, advances a manual clock, runs the world's frame, then
 * presents and paces if a window is shown. Two flags set by the event pump decide whether a round
 * is paused. Signal handlers, window and world are created in that order and torn down in reverse.
 */
#include "engine/platform/PlayerLoop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <thread>

#include <SDL.h>
#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/FrameLimiter.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/Image.h"
#include "engine/render/backend/GlRenderBackend.h"

namespace engine {

// Letters, digits and function keys are consecutive both in SDL and in KeyCode, so an offset maps
// them: SDLK_c is 2 past SDLK_a and gives KeyCode::C. Reordering those runs in the enum would
// break this.
KeyCode PlayerLoop::ToKeyCode(int32_t sdlKey) {
    const SDL_Keycode sym = sdlKey;
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::Digit0) + (sym - SDLK_0));
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int32_t>(KeyCode::F1) + (sym - SDLK_F1));
    switch (sym) {
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN: return KeyCode::Return;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_AC_BACK: return KeyCode::Back;
        default: return KeyCode::Unknown;
    }
}

namespace {

// Set by the handler, read between frames: the handler itself may do nothing but store it.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

// Turns the stop signals into an orderly quit while a loop runs, and puts the old handlers back.
class StopSignals {
public:
    StopSignals() {
        // Forgets a signal left from an earlier run, which would otherwise stop this one before
        // its first frame.
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // The slots of _previous match those of Signals, which is how the destructor gives each
        // signal its own old handler back.
        for (std::size_t i = 0; i < Signals.size(); ++i) sigaction(Signals[i], &action, &_previous[i]);
    }
    ~StopSignals() {
        for (std::size_t i = 0; i < Signals.size(); ++i) sigaction(Signals[i], &_previous[i], nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    static constexpr std::array<int, 3> Signals = {SIGTERM, SIGINT, SIGHUP};
    std::array<struct sigaction, 3> _previous{};
};

}  // namespace

PlayerLoop::PlayerLoop(PlayerOptions options) : _options(std::move(options)) {}

PlayerLoop::~PlayerLoop() {
    // Run clears this pointer on a normal return; this covers a Run left by an exception, unless
    // another loop has become current since.
    if (_current == this) _current = nullptr;
}

// Drains the event queue, updates the pause flags and returns whether the loop should hold its
// frames. Quit requests are only recorded in the world, so the caller has to check for them
// afterwards.
bool PlayerLoop::PumpEvents(World& world, SdlWindow& window) {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        // These hooks see each event before the loop acts on it, including key repeats and events
        // of other windows.
        for (auto& hook : _hooks) hook(e);
        // Keys without a mapping still reach the key hooks, as KeyCode::Unknown. The second
        // argument is true for a press and false for a release.
        if ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.repeat == 0 && !_keyHooks.empty()) {
            const KeyCode key = ToKeyCode(e.key.keysym.sym);
            for (auto& hook : _keyHooks) hook(key, e.type == SDL_KEYDOWN);
        }
        if (e.type == SDL_QUIT) {
            world.RequestQuit(0);
        } else if (e.type == SDL_WINDOWEVENT && e.window.windowID == window.Id()) {
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED: _minimized = true; break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: _minimized = false; break;
                case SDL_WINDOWEVENT_FOCUS_LOST: _focusLost = true; break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: _focusLost = false; break;
                case SDL_WINDOWEVENT_CLOSE: world.RequestQuit(0); break;
                default: break;
            }
        } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
            _minimized = true;
        } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
            _minimized = false;
        }
    }
    // The flags are independent: a window that was minimized and lost focus stays paused after
    // being restored until focus returns too.
    const bool paused = _minimized || _focusLost;
    // A replay pauses where its record says; a live pause only stops its frames meanwhile.
    if (paused != world.App().paused && !InputSystem::Of(world).Replaying()) world.SetApplicationPaused(paused);
    return paused;
}

bool PlayerLoop::ToggleFullscreen() {
    // The pointer is null outside Run and in a run without a window; a hidden window cannot be
    // toggled either.
    if (_window == nullptr || !_window->Visible()) return false;
    return _window->SetFullscreen(!_window->Fullscreen());
}

PlayerSummary PlayerLoop::Run(const std::function<void(World&)>& setup) {
    _current = this;
    PlayerSummary summary;
    // Before the window: the video layer then leaves these signals to us.
    const StopSignals signals;
    std::unique_ptr<SdlWindow> window;
    // A headless run still needs a GL context, in a hidden window, if it has to save a screenshot.
    const bool needPixels = !_options.headless || !_options.screenshot.empty();
    if (needPixels) {
        WindowOptions wo = _options.window;
        if (_options.headless) {
            wo.visible = false;
            SdlWindow::PreferOffscreenDriver();
        }
        try {
            window = std::make_unique<SdlWindow>(wo);
        } catch (const EngineError& e) {
            // In a headless run the window exists only for the screenshot, so failure ends the
            // run. Otherwise the player carries on with a null window.
            if (_options.headless) throw EngineError(std::string("a screenshot needs OpenGL, and ") + e.what());
            Log::Warning(std::string("No window, running headless: ") + e.what());
        }
    }
    _window = window.get();
    // False for a missing and for a hidden window. It gates presenting, swapping and pacing, so
    // such runs go as fast as they can.
    const bool shown = window != nullptr && window->Visible();
    if (shown) {
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver != nullptr && (std::string_view(driver) == "offscreen" || std::string_view(driver) == "dummy"))
            Log::Warning(std::string("No display: the '") + driver + "' video driver shows no window.");
    }

    SystemClock systemClock;
    ManualClock manualClock;
    // Both clocks are declared outside the world's block, so the one it refers to outlives it.
    const bool manual = _options.fixedDeltaTime > 0 || _options.frameDelta;
    Clock& clock = manual ? static_cast<Clock&>(manualClock) : systemClock;
    {
        // The world goes before the window: the renderer frees device storage while the
        // context still exists.
        World world(clock);
        Log::SetMainThread();
        ScreenState& screen = world.GetScreen();
        screen.width = _options.window.width;
        screen.height = _options.window.height;
        if (shown) window->DrawableSize(screen.width, screen.height);
        RenderSystem& renderer = RenderSystem::Of(world);
        if (window != nullptr) renderer.SetBackend(std::make_unique<GlRenderBackend>());
        // Without a window nobody sees a frame: the renderer only does what the game observes.
        renderer.SetHeadless(window == nullptr);
        summary.renderer = std::string(renderer.Backend().Name());
        // Out of memory anywhere in the run ends it at once (below).
        try {
            setup(world);

            FrameLimiter limiter;
            int32_t appliedVSync = shown && window->VSync() ? 1 : 0;
            int64_t frames = 0;
            // A negative limit means no limit, and 0 runs no frame at all.
            while (!world.QuitRequested() && (_options.frames < 0 || frames < _options.frames)) {
                if (stopSignal != 0) {
                    summary.stopSignal = stopSignal;
                    Log::Warning("Stopped by signal " + std::to_string(summary.stopSignal) + ": quitting and saving.");
                    // Follows the shell convention for a death by signal: SIGTERM, 15, gives exit
                    // code 143.
                    world.RequestQuit(128 + summary.stopSignal);
                    break;
                }
                if (window != nullptr && PumpEvents(world, *window)) {
                    // In the background the game runs no frames; wake now and then to read events.
                    if (world.QuitRequested()) break;
                    // With a null event SDL leaves what arrives in the queue for the next
                    // PumpEvents. The 100 ms limit also brings the loop back to the stop-signal
                    // check. Paused rounds neither count as frames nor advance the manual clock.
                    SDL_WaitEventTimeout(nullptr, 100);
                    continue;
                }
                if (world.QuitRequested()) break;  // the window was closed
                // Follows window resizes frame by frame until resolutionChanged is set; from then
                // on the window no longer overwrites the screen size.
                if (shown && !screen.resolutionChanged) window->DrawableSize(screen.width, screen.height);
                // frameDelta wins over fixedDeltaTime when both are set, and receives a frame
                // index starting at 0. The clock moves before Frame, so the frame sees its own
                // step.
                if (_options.frameDelta)
                    manualClock.Advance(_options.frameDelta(frames));
                else if (_options.fixedDeltaTime > 0)
                    manualClock.Advance(_options.fixedDeltaTime);
                world.Frame();
                ++frames;
                // The count is already raised here, so with an interval of 120 "shot.png" first
                // yields "shot-000120.png", after the 120th frame.
                if (_options.screenshotEvery > 0 && frames % _options.screenshotEvery == 0 && window != nullptr) {
                    std::filesystem::path file = _options.screenshot;
                    file.replace_filename(
                        fmt::format("{}-{:06}{}", file.stem().string(), frames, file.extension().string()));
                    try {
                        WritePng(file, renderer.ReadScreenPixels());
                    } catch (const std::exception& e) {
                        // A failed periodic picture is only logged; the run and its exit code are
                        // unaffected, unlike with the final screenshot.
                        Log::Error(std::string("Screenshot failed: ") + e.what());
                    }
                }
                if (shown) {
                    int32_t w = 0, h = 0;
                    window->DrawableSize(w, h);
                    renderer.Present(w, h);
                    window->Swap();
                    const int32_t vsync = world.App().vSyncCount > 0 ? 1 : 0;
                    // Compares with the last value asked for, so the window is called only when
                    // the setting changes.
                    if (vsync != appliedVSync) {
                        window->SetVSync(vsync != 0);
                        appliedVSync = vsync;
                    }
                    // With vertical sync the swap paces the loop; otherwise the target frame rate
                    // does (the desktop default is 60 so an idle game does not spin a core).
                    int32_t target = world.App().targetFrameRate;
                    if (window->VSync())
                        target = 0;
                    else if (target <= 0)
                        target = 60;
                    limiter.SetTarget(target);
                    // Measured on the system clock even when the world runs on the manual one, so
                    // a shown fixed-step run is still paced in real time.
                    const double wait = limiter.Wait(systemClock.MonotonicSeconds());
                    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                }
            }
            if (!_options.screenshot.empty()) {
                try {
                    WritePng(_options.screenshot, renderer.ReadScreenPixels());
                } catch (const std::exception& e) {
                    Log::Error(std::string("Screenshot failed: ") + e.what());
                    // Takes precedence over the world's own exit code, which is used below only
                    // while this is still 0.
                    summary.exitCode = 1;
                }
            }
            if (_options.beforeShutdown) _options.beforeShutdown(world);
            summary.frames = frames;
            // The totals are read while the world is still running, before Shutdown.
            summary.simulatedSeconds = world.GetTime().time;
            summary.drawCalls = renderer.TotalDrawCalls();
            summary.lastFrameDrawCalls = renderer.LastFrameStats().drawCalls;
            world.Shutdown();
            if (summary.exitCode == 0) summary.exitCode = world.ExitCode();
        } catch (const std::bad_alloc&) {
            // Quitting in order would run the quit hooks, which would save a state made half-way:
            // leave at once, the store as it was.
            std::fputs("Out of memory: the game stops without saving.\n", stderr);
            // _Exit runs no destructors and no atexit handlers. Other exceptions leave Run
            // normally, unwinding the world before the window.
            std::_Exit(OutOfMemoryExitCode);
        }
    }
    _window = nullptr;
    _current = nullptr;
    return summary;
}

}  // namespace engine
