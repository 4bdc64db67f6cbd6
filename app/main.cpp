// gear-runner: opens the first scene of the build settings in a window, or runs it headless.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "app/DemoScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/BuildSettings.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Log.h"
#include "engine/core/Errors.h"
#include "engine/core/World.h"
#include "engine/input/SdlInput.h"
#include "engine/platform/DesktopSystem.h"
#include "engine/platform/LaunchOptions.h"
#include "engine/platform/PlayerLoop.h"

namespace {
constexpr const char* Program = "gear-runner";
}

int main(int argc, char** argv) {
    engine::LaunchOptions options;
    try {
        options = engine::ParseLaunchOptions(argc, argv);
    } catch (const engine::ArgumentError& e) {
        std::fprintf(stderr, "%s: %s\n%s", Program, e.what(), engine::LaunchUsage(Program).c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(engine::LaunchUsage(Program).c_str(), stdout);
        return 0;
    }
    const bool demo = options.scene && *options.scene == "demo";
    std::filesystem::path sceneFile;
    if (options.scene && !demo) {
        sceneFile = *options.scene;
        if (!std::filesystem::exists(sceneFile)) sceneFile = engine::AssetDirectory::File(*options.scene);
        if (!std::filesystem::exists(sceneFile)) {
            std::fprintf(stderr, "%s: there is no scene file '%s' (nor %s)\n", Program, options.scene->c_str(),
                         sceneFile.string().c_str());
            return 1;
        }
    }
    // No build settings at all (a bare checkout without assets) still shows the demo scene; broken
    // ones are an error.
    const engine::BuildSettings* build = nullptr;
    if (std::filesystem::exists(engine::AssetDirectory::File("build.json"))) {
        try {
            build = &engine::BuildSettings::Current();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s: %s\n", Program, e.what());
            return 1;
        }
    }

    const engine::ApplicationState defaults;
    const std::filesystem::path dataDir =
        options.dataDir ? *options.dataDir
                        : engine::desktop::DefaultPersistentDataPath(defaults.companyName, defaults.productName);

    engine::PlayerOptions player;
    player.headless = options.headless;
    player.frames = options.frames.value_or(-1);
    player.fixedDeltaTime = options.fixedDeltaTime.value_or(0.0);
    player.screenshot = options.screenshot.value_or(std::filesystem::path());

    engine::PlayerLoop loop(player);
    // Window events become touches and mouse input for the frame's input step.
    engine::SdlInput::Connect(loop);
    engine::PlayerSummary summary;
    try {
        summary = loop.Run([&](engine::World& world) {
            engine::ApplicationState& app = world.App();
            app.persistentDataPath = dataDir;
            app.openUrl = [](std::string_view url) { return engine::desktop::OpenUrl(url); };
            app.probeReachability = [] { return engine::desktop::DetectReachability(); };
            app.reachability = engine::desktop::DetectReachability();
            if (build != nullptr) build->ApplyTo(world);
            // Sound goes to the device in a window; headless runs mix into nothing.
            if (!options.headless) engine::AudioSystem::Of(world).SetBackend(std::make_unique<engine::SdlAudioBackend>());
            if (!sceneFile.empty()) {
                world.SetBuildScenes({{sceneFile.stem().string(), [sceneFile](engine::Scene&) {
                                           engine::SceneLoader::Load(sceneFile);
                                       }}});
            } else if (!demo && build != nullptr && !build->Scenes().empty() &&
                       std::filesystem::exists(engine::AssetDirectory::File(build->Scenes()[0]))) {
                // The first scene of the build settings.
            } else {
                // Until the game's own scenes exist, the demo scene shows the renderer.
                if (!demo)
                    engine::Log::Info("The build's first scene is not there yet: showing the demo scene instead.");
                world.SetBuildScenes({{"Demo", app::BuildDemoScene}});
            }
            world.LoadSceneNow(0);
        });
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", Program, e.what());
        return 1;
    }
    if (options.headless) {
        std::printf("%s: %lld frames, %.3f s simulated, %lld draw calls (%d in the last frame), %s renderer\n", Program,
                    static_cast<long long>(summary.frames), summary.simulatedSeconds,
                    static_cast<long long>(summary.drawCalls), summary.lastFrameDrawCalls, summary.renderer.c_str());
    }
    return summary.exitCode;
}
