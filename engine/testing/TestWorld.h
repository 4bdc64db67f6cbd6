#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine::testing {

struct LogLine {
    LogType type;
    std::string message;
    std::string stackTrace;
};

// A headless world on a manual clock for tests: frames advance only when told, log lines are
// captured, and the persistent data folder is a fresh temporary folder removed afterwards.
class TestWorld {
public:
    TestWorld();
    ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    World& GetWorld() { return *_world; }
    ManualClock& GetClock() { return _clock; }
    const std::filesystem::path& DataFolder() const { return _dataFolder; }

    SceneObject& Create(std::string name = "Object", Transform* parent = nullptr) {
        return _world->CreateObject(std::move(name), parent);
    }

    // Advances the clock by dt real seconds and runs one frame.
    void Step(double dt = 1.0 / 60.0);
    // Runs frames of dt until the given real seconds have passed (the last frame may be shorter).
    void StepSeconds(double seconds, double dt = 1.0 / 60.0);
    void StepFrames(int frames, double dt = 1.0 / 60.0);

    const std::vector<LogLine>& Logs() const { return _logs; }
    void ClearLogs() { _logs.clear(); }
    // Lines whose message equals the text exactly.
    std::size_t CountLogs(std::string_view message) const;
    std::size_t CountLogs(LogType type) const;
    bool HasLogContaining(std::string_view fragment) const;
    std::vector<std::string> Messages() const;

    void SetScreen(int32_t width, int32_t height);
    void SetPlatform(RuntimePlatform platform) { _world->App().platform = platform; }

    // Drops the world (running quit and destroy hooks) and makes a new one on the same data
    // folder and clock: what a player sees when the game is started again.
    void Restart();

private:
    void OnLog(std::string_view message, std::string_view stackTrace, LogType type);
    void MakeWorld();

    ManualClock _clock;
    std::filesystem::path _dataFolder;
    std::unique_ptr<World> _world;
    std::vector<LogLine> _logs;
    bool _previousEcho;
};

}  // namespace engine::testing
