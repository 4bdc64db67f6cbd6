/*
 * Wraps one World at a time, moved forward only by a manual clock, and keeps every log line it
 * raises in a list for tests to query. The log is hooked before the first world is made and
 * unhooked after the last is gone, so start-up and shutdown lines are captured too. Clock, folder
 * and captured lines carry over a restart; only the world is replaced.
 */
#include "engine/testing/TestWorld.h"

#include <cstdlib>
#include <random>

namespace engine::testing {

namespace {
std::filesystem::path MakeTempFolder() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto candidate = base / ("gear-runner-test-" + std::to_string(rd()));
        // A false result means the name is taken, so another number is drawn; real failures throw
        // instead of looping.
        if (std::filesystem::create_directory(candidate)) return candidate;
    }
}
}  // namespace

TestWorld::TestWorld() : _dataFolder(MakeTempFolder()), _previousEcho(Log::Echo()) {
    // Tests read what they need from the captured lines; set GR_TEST_LOG=1 to see them all.
    Log::SetEcho(std::getenv("GR_TEST_LOG") != nullptr);
    Log::OnMessage().Add(this, &TestWorld::OnLog);
    MakeWorld();
}

TestWorld::~TestWorld() {
    // The world goes first, while the log hook, folder and clock are still there for its shutdown.
    _world.reset();
    Log::OnMessage().Remove(this, &TestWorld::OnLog);
    Log::SetEcho(_previousEcho);
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(_dataFolder, ignored);
}

void TestWorld::MakeWorld() {
    _world = std::make_unique<World>(_clock);
    _world->App().persistentDataPath = _dataFolder;
    _world->App().developmentBuild = true;
}

void TestWorld::Restart() {
    // Without this reset, the new world would be built while the old one was still alive.
    _world.reset();
    MakeWorld();
}

void TestWorld::OnLog(std::string_view message, std::string_view stackTrace, LogType type) {
    _logs.push_back(LogLine{type, std::string(message), std::string(stackTrace)});
}

void TestWorld::Step(double dt) {
    _clock.Advance(dt);
    _world->Frame();
}

void TestWorld::StepSeconds(double seconds, double dt) {
    // The small tolerance stops rounding residue from adding a tiny extra frame. For 0.25 seconds
    // with dt 0.1 the steps are 0.1, 0.1 and about 0.05; dt must be above zero for the loop to
    // end.
    while (seconds > 1e-9) {
        const double step = seconds < dt ? seconds : dt;
        Step(step);
        seconds -= step;
    }
}

void TestWorld::StepFrames(int frames, double dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

std::size_t TestWorld::CountLogs(std::string_view message) const {
    std::size_t n = 0;
    for (const auto& l : _logs) n += l.message == message ? 1 : 0;
    return n;
}

std::size_t TestWorld::CountLogs(LogType type) const {
    std::size_t n = 0;
    for (const auto& l : _logs) n += l.type == type ? 1 : 0;
    return n;
}

bool TestWorld::HasLogContaining(std::string_view fragment) const {
    for (const auto& l : _logs)
        if (l.message.find(fragment) != std::string::npos) return true;
    return false;
}

std::vector<std::string> TestWorld::Messages() const {
    std::vector<std::string> out;
    for (const auto& l : _logs) out.push_back(l.message);
    return out;
}

void TestWorld::SetScreen(int32_t width, int32_t height) {
    _world->GetScreen().width = width;
    _world->GetScreen().height = height;
}

}  // namespace engine::testing
