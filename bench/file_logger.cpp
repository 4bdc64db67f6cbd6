// What the file logger costs.
//   - One log line through the logger (the text entry and the HTML row built, both files opened,
//     appended to and closed, unbuffered) against a bare open/write/close of the same bytes to the
//     same two files: goal <= 1.5.
//   - A frame of the first level (headless, the bot playing) with 100 log lines in it, with the
//     logger listening and without it: the figure is recorded, there is no goal.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "BenchSupport.h"
#include "engine/content/BuildSettings.h"
#include "engine/core/Clock.h"
#include "engine/core/DateTime.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunReport.h"
#include "library/foundation/FileLogger.h"

using library::FileLogger;

namespace {

constexpr const char* Message = "GAME \u25BA Saving...";
constexpr int LinesPerFrame = 100;

std::filesystem::path NewFolder() {
    std::string pattern = "/tmp/gr-bench-logger-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return pattern;
}

void Append(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
    ::close(fd);
}

void BM_BareWrite(benchmark::State& state) {
    const std::filesystem::path folder = NewFolder();
    const std::string text = (folder / "Player.log").string(), html = (folder / "Player.html").string();
    const engine::DateTime now = engine::DateTime::FromParts(2026, 1, 1);
    const std::string entry = FileLogger::TextEntry(Message, "", engine::LogType::Log, now, 0);
    const std::string row = FileLogger::HtmlRow(Message, "", engine::LogType::Log, now, 0);
    for (auto _ : state) {
        Append(text, entry);
        Append(html, row);
    }
    std::filesystem::remove_all(folder);
}

void BM_LoggerLine(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const std::filesystem::path folder = NewFolder();
    engine::ManualClock clock;
    {
        engine::World world(clock);
        world.App().persistentDataPath = folder;
        FileLogger& logger = FileLogger::Instance();
        for (auto _ : state) logger.OnLogMessageReceived(Message, "", engine::LogType::Log);
        world.Shutdown();
    }
    std::filesystem::remove_all(folder);
}

// Frames of the level from two seconds in, each with 100 lines logged.
void LevelFrames(benchmark::State& state, bool logger) {
    engine::Log::SetEcho(false);
    const std::filesystem::path folder = NewFolder();
    engine::ManualClock clock;
    {
        engine::World world(clock);
        world.GetScreen().width = 750;
        world.GetScreen().height = 1334;
        world.App().persistentDataPath = folder;
        engine::BuildSettings::Current().ApplyTo(world);
        game::RunMonitor::Install(world, true, 0.0);
        game::AutoplayBot::Install(world, game::AutoplayMode::Win);
        world.LoadSceneNow(0);
        for (int i = 0; i < 120; ++i) clock.Advance(1.0 / 60.0), world.Frame();
        FileLogger::Instance().SetEnabled(logger);
        for (auto _ : state) {
            for (int i = 0; i < LinesPerFrame; ++i) engine::Log::Info(Message);
            clock.Advance(1.0 / 60.0);
            world.Frame();
            if (world.QuitRequested()) state.SkipWithError("the level ended during the measurement");
        }
        world.Shutdown();
    }
    std::filesystem::remove_all(folder);
}

void BM_LevelFrameWithoutLogger(benchmark::State& state) { LevelFrames(state, false); }
void BM_LevelFrameWithLogger(benchmark::State& state) { LevelFrames(state, true); }

}  // namespace

BENCHMARK(BM_BareWrite);
BENCHMARK(BM_LoggerLine);
// A level lasts about 57 s (3400 frames): stay well inside it.
BENCHMARK(BM_LevelFrameWithoutLogger)->Iterations(1500);
BENCHMARK(BM_LevelFrameWithLogger)->Iterations(1500);

int main(int argc, char** argv) {
    return bench::RunWithRatios(argc, argv,
                                {{"logger line / bare write of the same bytes", "BM_LoggerLine", "BM_BareWrite", 1.5},
                                 {"level frame with 100 lines: logger / none (recorded)", "BM_LevelFrameWithLogger",
                                  "BM_LevelFrameWithoutLogger", 1000.0}});
}
