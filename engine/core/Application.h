#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/NetworkReachability.h"

namespace engine {

enum class RuntimePlatform : int32_t {
    LinuxPlayer = 0,
    Android = 1,
    IPhonePlayer = 2,
    WindowsPlayer = 3,
    OSXPlayer = 4
};

// Whether this program was built as a development build (the GR_DEVELOPMENT_BUILD option: on for
// the debug and test presets, off for release). It is the application state's starting value.
bool BuiltAsDevelopmentBuild();

// What the platform tells the game about itself. The desktop fills it from the machine; tests set
// any field they need.
struct ApplicationState {
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    std::string productName = "Gear Runner";
    std::string companyName = "GearRunnerTeam";
    std::string identifier = "com.gearrunner.game";
    std::string version = "0.1.0";
    bool developmentBuild = BuiltAsDevelopmentBuild();
    int32_t targetFrameRate = -1;  // -1: the platform's default
    int32_t vSyncCount = 1;
    std::filesystem::path persistentDataPath;
    NetworkReachability reachability = NetworkReachability::NotReachable;
    // Opens an address in the browser or store; returns whether it could start.
    std::function<bool(std::string_view)> openUrl;
    // Asks the platform for the current reachability; unset means the stored value stands.
    std::function<NetworkReachability()> probeReachability;
    bool quitRequested = false;
    int32_t exitCode = 0;
    bool paused = false;
};

class Application {
public:
    static RuntimePlatform Platform();
    static bool IsMobilePlatform();
    static const std::string& Version();
    static const std::string& ProductName();
    static const std::string& CompanyName();
    static const std::string& Identifier();
    static bool IsDevelopmentBuild();
    static int32_t TargetFrameRate();
    static void SetTargetFrameRate(int32_t framesPerSecond);
    static int32_t VSyncCount();
    static void SetVSyncCount(int32_t count);
    static const std::filesystem::path& PersistentDataPath();
    static NetworkReachability InternetReachability();
    static bool OpenUrl(std::string_view url);
    // Ends the application at the end of this frame; the quit hooks run, then the store is saved.
    static void Quit(int32_t exitCode = 0);
    static bool IsQuitting();
    static bool IsPaused();

    static ApplicationState& State();
};

}  // namespace engine
