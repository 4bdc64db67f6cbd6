/*
 * Answers questions about the running program from the ApplicationState of the current world.
 * Apart from Quit(), which hands its exit code to the world, the Application methods go through
 * State(), which looks the world up on every call, so nothing is cached here. String and path
 * getters return references into that state rather than copies. BuiltAsDevelopmentBuild() needs no
 * world, as the preprocessor fixes its answer.
 */
#include "engine/core/Application.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

bool BuiltAsDevelopmentBuild() {
#if defined(GR_DEVELOPMENT_BUILD) && GR_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

ApplicationState& Application::State() { return World::Current().App(); }

RuntimePlatform Application::Platform() { return State().platform; }
bool Application::IsMobilePlatform() {
    const RuntimePlatform p = State().platform;
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}
const std::string& Application::Version() { return State().version; }
const std::string& Application::ProductName() { return State().productName; }
const std::string& Application::CompanyName() { return State().companyName; }
const std::string& Application::Identifier() { return State().identifier; }
bool Application::IsDevelopmentBuild() { return State().developmentBuild; }
int32_t Application::TargetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int32_t framesPerSecond) { State().targetFrameRate = framesPerSecond; }
int32_t Application::VSyncCount() { return State().vSyncCount; }
// Clamped to 0..4: -1 is stored as 0 and 7 as 4.
void Application::SetVSyncCount(int32_t count) { State().vSyncCount = count < 0 ? 0 : (count > 4 ? 4 : count); }
const std::filesystem::path& Application::PersistentDataPath() { return State().persistentDataPath; }

NetworkReachability Application::InternetReachability() {
    ApplicationState& s = State();
    // The probe's answer replaces the stored value, so later direct reads of the state see it too.
    if (s.probeReachability) s.reachability = s.probeReachability();
    return s.reachability;
}

bool Application::OpenUrl(std::string_view url) {
    ApplicationState& s = State();
    // Calling an empty std::function would throw, so a missing handler becomes a warning and
    // false.
    if (!s.openUrl) {
        Log::Warning("This platform cannot open addresses: " + std::string(url));
        return false;
    }
    return s.openUrl(url);
}

void Application::Quit(int32_t exitCode) { World::Current().RequestQuit(exitCode); }
bool Application::IsQuitting() { return State().quitRequested; }
bool Application::IsPaused() { return State().paused; }

}  // namespace engine
