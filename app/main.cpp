// gear-runner: opens the first scene of the build settings in a window, or runs it headless.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "app/DemoScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/BuildSettings.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputRecord.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/DesktopNotifications.h"
#include "engine/platform/DesktopSystem.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/NotificationService.h"
#include "engine/platform/PlayerLoop.h"
#include "engine/platform/SdlInput.h"
#include "engine/prefs/PreferencesStore.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsSystem.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunReport.h"
#include "game/core/Settings.h"
#include "game/flow/LevelSession.h"
#include "game/ui/GameUI.h"
#include "game/ui/PauseKey.h"

namespace {

constexpr const char* Program = "gear-runner";
// A headless bot run that never reaches the end (a broken level) still stops: five minutes of
// game time at 60 frames per second.
constexpr int64_t HeadlessAutoplayFrameLimit = 18000;
constexpr double DefaultFrameSeconds = 1.0 / 60.0;
// Finger ids well above the ones real touches and the mouse take.
constexpr int32_t DebugGestureFirstFinger = 20;
constexpr int32_t DebugGestureFingers = 4;

std::string Usage() {
    return engine::LaunchUsage(Program) +
           "  --autoplay win|lose  a bot plays: it collects the targeted set and bonuses and taps the\n"
           "                       finisher (win), or takes wrong pieces and maluses (lose)\n"
           "  --level N            opens level N (from 1; past the last level they repeat) instead of\n"
           "                       the level the saved game is on\n"
           "  --graphics low|medium|high  the graphics level, kept in the data folder as the\n"
           "                       settings screen keeps the player's choice\n"
           "Showcases: --scene scenes/UIToolkit.json (popup states, clamped scroll list, counting\n"
           "number, 3D object behind a UI mask, toggle), scenes/Shapes.json, scenes/Navigation.json.\n"
           "At the end one JSON line sums the run up. Esc (or a phone's back key) pauses and resumes\n"
           "in a window; F11 switches between full screen and a window.\n"
           "F4 held down touches the screen with four fingers (the debug panel's gesture in\n"
           "development builds).\n";
}

// --autoplay is the game's own; the rest are the player's.
std::optional<game::AutoplayMode> TakeAutoplay(std::vector<std::string>& arguments) {
    std::optional<game::AutoplayMode> mode;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string value;
        std::size_t taken = 1;
        if (arguments[i] == "--autoplay") {
            if (i + 1 >= arguments.size()) throw engine::ArgumentError("--autoplay needs a value: win or lose");
            value = arguments[i + 1];
            taken = 2;
        } else if (arguments[i].rfind("--autoplay=", 0) == 0) {
            value = arguments[i].substr(11);
        } else {
            continue;
        }
        mode = game::ParseAutoplayMode(value);
        if (!mode) throw engine::ArgumentError("--autoplay needs win or lose, not '" + value + "'");
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.begin() + static_cast<std::ptrdiff_t>(i + taken));
        --i;
    }
    return mode;
}

// --level is the game's own as well: which level of the progression opens first.
std::optional<int32_t> TakeLevel(std::vector<std::string>& arguments) {
    std::optional<int32_t> level;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string value;
        std::size_t taken = 1;
        if (arguments[i] == "--level") {
            if (i + 1 >= arguments.size()) throw engine::ArgumentError("--level needs a level number (1 or more)");
            value = arguments[i + 1];
            taken = 2;
        } else if (arguments[i].rfind("--level=", 0) == 0) {
            value = arguments[i].substr(8);
        } else {
            continue;
        }
        std::size_t used = 0;
        int32_t number = 0;
        try {
            number = std::stoi(value, &used);
        } catch (const std::exception&) {
            used = 0;
        }
        if (used == 0 || used != value.size() || number < 1)
            throw engine::ArgumentError("--level needs a level number (1 or more), not '" + value + "'");
        level = number;
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.begin() + static_cast<std::ptrdiff_t>(i + taken));
        --i;
    }
    return level;
}

// --graphics too: the settings' graphics level, stored before the game reads it (0 to 2).
std::optional<int32_t> TakeGraphics(std::vector<std::string>& arguments) {
    std::optional<int32_t> graphics;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string value;
        std::size_t taken = 1;
        if (arguments[i] == "--graphics") {
            if (i + 1 >= arguments.size()) throw engine::ArgumentError("--graphics needs a value: low, medium or high");
            value = arguments[i + 1];
            taken = 2;
        } else if (arguments[i].rfind("--graphics=", 0) == 0) {
            value = arguments[i].substr(11);
        } else {
            continue;
        }
        if (value == "low")
            graphics = static_cast<int32_t>(game::Settings::GraphicsTypes::Low);
        else if (value == "medium")
            graphics = static_cast<int32_t>(game::Settings::GraphicsTypes::Medium);
        else if (value == "high")
            graphics = static_cast<int32_t>(game::Settings::GraphicsTypes::High);
        else
            throw engine::ArgumentError("--graphics needs low, medium or high, not '" + value + "'");
        arguments.erase(arguments.begin() + static_cast<std::ptrdiff_t>(i),
                        arguments.begin() + static_cast<std::ptrdiff_t>(i + taken));
        --i;
    }
    return graphics;
}

// A scene named on the command line: a file as given, or one in the assets folder. Empty, with
// the problem, when there is none or it cannot be looked at (a name too long, a loop of links, a
// folder without search permission).
std::filesystem::path FindScene(const std::string& name, std::string& problem) {
    std::vector<std::filesystem::path> candidates{name};
    try {
        candidates.push_back(engine::AssetDirectory::File(name));
    } catch (const std::exception&) {
    }
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code ec;
        const auto status = std::filesystem::status(candidate, ec);
        if (ec && ec != std::errc::no_such_file_or_directory) {
            problem = "cannot open the scene file '" + engine::Shorten(candidate.string()) + "': " + ec.message();
            return {};
        }
        if (std::filesystem::is_directory(status)) {
            problem = "'" + engine::Shorten(candidate.string()) + "' is a folder, not a scene file";
            return {};
        }
        if (std::filesystem::exists(status)) return candidate;
    }
    problem = "there is no scene file '" + engine::Shorten(name) + "' (nor " +
              engine::Shorten(candidates.back().string()) + ")";
    return {};
}

// The store in the data folder, made (with the folder) and loaded before the game starts, so that
// an unusable folder or one another running game holds is refused up front.
std::unique_ptr<engine::PreferencesStore> OpenStore(const std::filesystem::path& folder, std::string& problem) {
    const std::string shown = engine::Shorten(folder.string());
    if (const std::string why = engine::desktop::PrepareWritableFolder(folder); !why.empty()) {
        problem = "cannot use the data folder '" + shown + "': " + why + "; nothing could be saved there";
        return nullptr;
    }
    auto store = std::make_unique<engine::PreferencesStore>(folder / engine::PrefsSystem::FileName);
    const auto loaded = store->Load();
    if (loaded.status == engine::PreferencesStore::LoadStatus::Locked) {
        problem = "another running game uses the data folder '" + shown +
                  "'; close it first, or give this one another --data-dir";
        return nullptr;
    }
    return store;
}

}  // namespace

int Run(int argc, char** argv) {
    engine::LaunchOptions options;
    std::optional<game::AutoplayMode> autoplay;
    std::optional<int32_t> level;
    std::optional<int32_t> graphics;
    try {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        autoplay = TakeAutoplay(arguments);
        level = TakeLevel(arguments);
        graphics = TakeGraphics(arguments);
        options = engine::ParseLaunchOptions(arguments);
        if (level && options.scene)
            throw engine::ArgumentError("--level and --scene cannot be used together: a level is a scene");
        if (autoplay && options.replay)
            throw engine::ArgumentError("--autoplay and --replay cannot be used together: a replay is the input");
    } catch (const engine::ArgumentError& e) {
        std::fprintf(stderr, "%s: %s\n%s", Program, e.what(), Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    std::optional<engine::InputRecord> replay;
    if (options.replay) {
        try {
            replay = engine::InputRecord::Load(*options.replay);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: cannot replay: %s\n", Program, e.what());
            return 1;
        }
    }
    const bool demo = options.scene && *options.scene == "demo";
    std::filesystem::path sceneFile;
    if (options.scene && !demo) {
        std::string problem;
        sceneFile = FindScene(*options.scene, problem);
        if (sceneFile.empty()) {
            std::fprintf(stderr, "%s: %s\n", Program, problem.c_str());
            return 1;
        }
    }
    // The build settings are the game: without them (or the assets folder) only the demo scene,
    // asked for by name, can run.
    const engine::BuildSettings* build = nullptr;
    if (!demo) {
        std::error_code ec;
        const std::filesystem::path assets = engine::AssetDirectory::Root();
        if (!std::filesystem::is_directory(assets, ec)) {
            std::fprintf(stderr, "%s: there is no assets folder at %s (set GR_ASSETS_DIR, or --scene demo)\n", Program,
                         engine::Shorten(assets.string()).c_str());
            return 1;
        }
        if (!std::filesystem::exists(engine::AssetDirectory::File("build.json"), ec)) {
            std::fprintf(stderr, "%s: the assets folder %s has no build.json (the build settings)\n", Program,
                         engine::Shorten(assets.string()).c_str());
            return 1;
        }
        try {
            build = &engine::BuildSettings::Current();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", Program, e.what());
            return 1;
        }
        if (sceneFile.empty() && build->Scenes().empty()) {
            std::fprintf(stderr, "%s: the build settings list no scene\n", Program);
            return 1;
        }
    }

    const engine::ApplicationState defaults;
    const std::filesystem::path dataDir =
        options.dataDir ? *options.dataDir
                        : engine::desktop::DefaultPersistentDataPath(defaults.companyName, defaults.productName);
    // A data folder that cannot be used is refused before the game starts: playing on without
    // saving would lose the player's progress without a word.
    std::unique_ptr<engine::PreferencesStore> store;
    {
        std::string problem;
        store = OpenStore(dataDir, problem);
        if (!store) {
            std::fprintf(stderr, "%s: %s\n", Program, problem.c_str());
            return 2;
        }
    }

    engine::PlayerOptions player;
    player.headless = options.headless;
    player.frames = options.frames.value_or(-1);
    player.fixedDeltaTime = options.fixedDeltaTime.value_or(0.0);
    player.screenshot = options.screenshot.value_or(std::filesystem::path());
    player.screenshotEvery = options.screenshotEvery.value_or(0);
    if (options.headless && autoplay && !options.frames) player.frames = HeadlessAutoplayFrameLimit;
    // A simulated phone screen: the window keeps its width and takes the screen's shape.
    if (options.resolution)
        player.window.height =
            std::max(1, player.window.width * options.resolution->second / options.resolution->first);
    // Headless frames come as fast as the machine makes them: on the real clock a bot run would
    // get a few seconds of game into its frame limit. It plays on 60 steps a second instead.
    if (options.headless && autoplay && !options.fixedDeltaTime) player.fixedDeltaTime = DefaultFrameSeconds;
    if (replay) {
        // The record's own frame times, then the fixed step (or 60 fps) if the run goes on.
        const double after = options.fixedDeltaTime.value_or(DefaultFrameSeconds);
        player.frameDelta = [&replay, after](int64_t frame) {
            const auto i = static_cast<std::size_t>(frame);
            return i < replay->FrameCount() ? replay->FrameDelta(i) : after;
        };
    }
    game::RunReport report;
    player.beforeShutdown = [&](engine::World& world) {
        report.ReadGame();
        if (options.record) {
            try {
                engine::InputSystem::Of(world).StopRecording().Save(*options.record);
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("The input record was not saved: ") + e.what());
            }
        }
    };

    engine::PlayerLoop loop(player);
    // Window events become touches and mouse input for the frame's input step.
    engine::SdlInput::Connect(loop);
    // Esc goes through the input stream, so a recorded run replays its pauses where they were.
    loop.AddKeyHook([](engine::KeyCode key, bool pressed) {
        if ((key != engine::KeyCode::Escape && key != engine::KeyCode::Back) || !engine::World::HasCurrent()) return;
        engine::InputSystem::Of(engine::World::Current()).PushKey(static_cast<int32_t>(key), pressed);
    });
    loop.AddKeyHook([&loop](engine::KeyCode key, bool pressed) {
        if (key == engine::KeyCode::F11 && pressed) loop.ToggleFullscreen();
    });
    // A desktop has no four fingers: F4 puts four touches on the screen while it is held.
    loop.AddKeyHook([](engine::KeyCode key, bool pressed) {
        if (key != engine::KeyCode::F4 || !engine::World::HasCurrent()) return;
        engine::World& world = engine::World::Current();
        const engine::TouchPhase phase = pressed ? engine::TouchPhase::Began : engine::TouchPhase::Ended;
        const auto& screen = world.GetScreen();
        for (int32_t finger = 0; finger < DebugGestureFingers; ++finger)
            engine::InputSystem::Of(world).PushTouch(DebugGestureFirstFinger + finger, phase,
                                                     static_cast<float>(screen.width) *
                                                         (0.2f + 0.2f * static_cast<float>(finger)),
                                                     static_cast<float>(screen.height) * 0.5f);
    });
    const auto started = std::chrono::steady_clock::now();
    engine::PlayerSummary summary;
    try {
        summary = loop.Run([&](engine::World& world) {
            engine::ApplicationState& app = world.App();
            app.persistentDataPath = dataDir;
            app.openUrl = [](std::string_view url) { return engine::desktop::OpenUrl(url); };
            app.probeReachability = [] { return engine::desktop::DetectReachability(); };
            app.reachability = engine::desktop::DetectReachability();
            engine::PrefsSystem::Of(world).SetStore(std::move(store));
            if (graphics) engine::Prefs::SetInt(game::Settings::GraphicSaveString, *graphics);
            if (build != nullptr) build->ApplyTo(world);
            engine::ScreenState& screen = world.GetScreen();
            if (options.resolution) {
                screen.width = options.resolution->first;
                screen.height = options.resolution->second;
                screen.resolutionChanged = true;  // the window no longer decides the screen's size
            }
            if (options.safeArea) {
                const auto& [top, bottom, left, right] = *options.safeArea;
                screen.safeInsetTop = top;
                screen.safeInsetBottom = bottom;
                screen.safeInsetLeft = left;
                screen.safeInsetRight = right;
            }
            // Due notifications show on the desktop in a window run (where a notification daemon
            // answers); headless runs only log them.
            if (!options.headless)
                engine::NotificationService::Of(world).SetBackend(std::make_unique<engine::DesktopNotifications>(
                    [](const engine::Notification& n, const engine::NotificationChannel&) {
                        engine::desktop::ShowDesktopNotification("Gear Runner", n.title, n.text);
                    }));
            // Sound goes to the device in a window; headless runs mix into nothing.
            if (!options.headless)
                engine::AudioSystem::Of(world).SetBackend(std::make_unique<engine::SdlAudioBackend>());
            if (!sceneFile.empty()) {
                world.SetBuildScenes({{sceneFile.stem().string(),
                                       [sceneFile](engine::Scene&) { engine::SceneLoader::LoadForPlay(sceneFile); }}});
            } else if (!demo) {
                // The first scene of the build settings (a missing one fails to load, by name).
            } else {
                world.SetBuildScenes({{"Demo", app::BuildDemoScene}});
            }
            // Headless runs stop a moment after the end screen; a window waits for the restart.
            game::RunMonitor::Install(world, options.headless);
            if (autoplay) game::AutoplayBot::Install(world, *autoplay);
            game::InstallPauseKey(world);
            if (options.record) engine::InputSystem::Of(world).StartRecording();
            if (replay) engine::InputSystem::Of(world).StartReplay(*replay);
            // The first scene's level flow opens the asked level in its place.
            if (level) game::LevelSession::Of(world).RequestFirstLevel(*level - 1);
            world.LoadSceneNow(0);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", Program, e.what());
        return 1;
    }
    if (summary.stopSignal != 0)
        std::fprintf(stderr, "%s: stopped by signal %d; the game quit in order\n", Program, summary.stopSignal);
    report.frames = summary.frames;
    report.simulatedSeconds = summary.simulatedSeconds;
    report.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%s\n", report.ToJson().c_str());
    return summary.exitCode;
}

int main(int argc, char** argv) {
    // Out of memory anywhere (a scene too big for the device, an address-space limit) ends the
    // run with a message, before any quit hook could save a half-made state over the store.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("gear-runner: out of memory; nothing was saved\n", stderr);
        std::_Exit(engine::PlayerLoop::OutOfMemoryExitCode);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", Program, engine::Shorten(e.what(), 4 * engine::QuotedTextLimit).c_str());
        return 1;
    }
}
