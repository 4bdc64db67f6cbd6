// The player loop on a real (offscreen) window: window events become the pause and quit hooks.
#include "engine/platform/PlayerLoop.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

// Queues a window event for the window of the current OpenGL context, so one must be current. SDL
// copies the event, which is why a local is enough.
void PushWindowEvent(uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    SDL_PushEvent(&e);
}

// Minimises the window on frame 3 and restores it as soon as the pause hook has run: a game
// that kept running frames in the background would count them in between.
// What the probe saw, kept outside the world (which is gone when the loop returns).
struct Seen {
    int frames = 0;
    std::vector<std::pair<bool, int>> pauses;  // (paused, frames so far)
    bool quitHook = false;
};

// On frame 3 the minimise event is queued; the pause hook then queues the restore event, which
// brings the second hook call. Both calls therefore see a count of 3 if no frame ran in between.
class BackgroundTrip final : public Component {
public:
    // Not owned, and left null by the test that only sets quitOnFrame, so each use checks it.
    Seen* seen = nullptr;
    int frames = 0;
    // The count is at least 1 when compared, so -1 means no quit event is sent.
    int quitOnFrame = -1;
    void OnFrame() override {
        ++frames;
        if (seen != nullptr) seen->frames = frames;
        if (frames == 3) PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
        if (frames == quitOnFrame) {
            SDL_Event e{};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    }
    void OnApplicationPause(bool paused) override {
        if (seen != nullptr) seen->pauses.emplace_back(paused, frames);
        if (paused) PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
    }
    void OnApplicationQuit() override {
        if (seen != nullptr) seen->quitHook = true;
    }
};

TEST(PlayerLoopTest, MinimisingPausesTheGameAndRunsNoFramesUntilItComesBack) {
    std::string why;
    // Without a usable window the test is skipped with the reason, not failed.
    if (testing::PinnedWindow(false, &why) == nullptr) GTEST_SKIP() << why;
    PlayerOptions options;
    options.frames = 6;
    options.fixedDeltaTime = 0.02;
    options.window.vsync = false;
    options.window.width = 60;
    options.window.height = 100;
    Seen seen;
    PlayerLoop loop(options);
    const PlayerSummary summary =
        loop.Run([&](World& world) { world.CreateObject("Probe").AddComponent<BackgroundTrip>().seen = &seen; });
    EXPECT_EQ(summary.frames, 6);
    EXPECT_EQ(summary.renderer, "opengl");
    // Six frames with the first adding nothing: 5 * 0.02 = 0.1 seconds.
    EXPECT_NEAR(summary.simulatedSeconds, 5 * 0.02, 1e-6) << "the first frame reads no time";
    EXPECT_EQ(seen.pauses, (std::vector<std::pair<bool, int>>{{true, 3}, {false, 3}}));
    EXPECT_EQ(seen.frames, 6);
    EXPECT_TRUE(seen.quitHook) << "the quit hooks run when the loop ends";
}

TEST(PlayerLoopTest, ClosingTheWindowQuitsAfterTheCurrentFrame) {
    std::string why;
    if (testing::PinnedWindow(false, &why) == nullptr) GTEST_SKIP() << why;
    PlayerOptions options;
    // Far more than the two frames expected, so only the quit event can explain the early end.
    options.frames = 50;
    options.fixedDeltaTime = 0.02;
    options.window.vsync = false;
    options.window.width = 60;
    options.window.height = 100;
    PlayerLoop loop(options);
    const PlayerSummary summary =
        loop.Run([&](World& world) { world.CreateObject("Probe").AddComponent<BackgroundTrip>().quitOnFrame = 2; });
    EXPECT_EQ(summary.frames, 2);
    EXPECT_EQ(summary.exitCode, 0);
}

TEST(PlayerLoopTest, HeadlessRunsOnTheNullRendererWithoutAWindow) {
    PlayerOptions options;
    options.headless = true;
    options.frames = 4;
    options.fixedDeltaTime = 0.25;
    PlayerLoop loop(options);
    const PlayerSummary summary = loop.Run([](World&) {});
    EXPECT_EQ(summary.renderer, "null");
    EXPECT_EQ(summary.frames, 4);
    EXPECT_NEAR(summary.simulatedSeconds, 0.75, 1e-6);
}

TEST(PlayerLoopTest, FrameTimesFromACallbackDriveTheManualClock) {
    PlayerOptions options;
    options.headless = true;
    options.frames = 4;
    options.fixedDeltaTime = 0.25;  // the callback wins
    std::vector<int64_t> asked;
    // Frames are numbered from 0 and yield 0.05, 0.10, 0.15 and 0.20. The callback is asked for
    // frame 0 too, although that value does not reach the clock.
    options.frameDelta = [&](int64_t frame) {
        asked.push_back(frame);
        return 0.05 * static_cast<double>(frame + 1);
    };
    double seenAtShutdown = -1;
    // Reads the clock while the world still exists; the summary must later agree with it.
    options.beforeShutdown = [&](World& world) { seenAtShutdown = world.GetTime().time; };
    PlayerLoop loop(options);
    const PlayerSummary summary = loop.Run([](World&) {});
    EXPECT_EQ(asked, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(seenAtShutdown, summary.simulatedSeconds);
    // The first frame reads no elapsed time: 0.1 + 0.15 + 0.2.
    EXPECT_NEAR(summary.simulatedSeconds, 0.45, 1e-6);
}

// Sends the signal from inside a frame. raise delivers it to the calling thread before returning,
// so the loop's handler must already be installed, or the default action would end the test
// process.
class RaiseOnFrame final : public Component {
public:
    int signal = 0;
    int frames = 0;
    bool* quitHook = nullptr;
    void OnFrame() override {
        if (++frames == 3) std::raise(signal);
    }
    // Written without a null check, so the setup callback must set the pointer.
    void OnApplicationQuit() override { *quitHook = true; }
};

// Once, a headless run killed by a stop signal saved nothing and printed no summary.
TEST(PlayerLoopTest, StopSignalsEndAHeadlessRunInOrder) {
    struct sigaction before {};
    // A null second argument only queries the present handling and changes nothing.
    sigaction(SIGTERM, nullptr, &before);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        PlayerOptions options;
        options.headless = true;
        // Well beyond frame 3, so the frame limit cannot be what ends the run.
        options.frames = 100;
        options.fixedDeltaTime = 0.02;
        bool quitHook = false, beforeShutdown = false;
        options.beforeShutdown = [&](World&) { beforeShutdown = true; };
        PlayerLoop loop(options);
        const PlayerSummary summary = loop.Run([&](World& world) {
            auto& probe = world.CreateObject("Probe").AddComponent<RaiseOnFrame>();
            probe.signal = signal;
            probe.quitHook = &quitHook;
        });
        EXPECT_EQ(summary.frames, 3);
        EXPECT_EQ(summary.stopSignal, signal);
        // The shell convention for a process ended by a signal: SIGTERM is 15 and gives 143,
        // SIGINT is 2 and gives 130.
        EXPECT_EQ(summary.exitCode, 128 + signal);
        EXPECT_TRUE(quitHook) << "the quit hooks (which save) ran";
        EXPECT_TRUE(beforeShutdown);
    }
    // Outside a run the signals are handled as before it again.
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace engine
