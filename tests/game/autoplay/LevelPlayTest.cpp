// The real first level played start to end through the input stream, the way the headless app
// plays it: the bots, the end screen and its restart, and a recorded run replayed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/content/BuildSettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputRecord.h"
#include "engine/input/InputSystem.h"
#include "engine/input/Touch.h"
#include "engine/physics/Physics.h"
#include "engine/platform/KeyCode.h"
#include "engine/testing/SameTouches.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/layout/RectTransformUtility.h"
#include "game/autoplay/AutoplayBot.h"
#include "game/autoplay/RunReport.h"
#include "game/core/Game.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/ui/GameUI.h"
#include "game/ui/PauseKey.h"
#include "game/ui/UIEndScreen.h"
#include "library/camera/TargetCamera.h"

using namespace engine;

namespace {

// A fixed step makes the simulated time depend on the frame count and not on how fast the machine
// runs.
constexpr double Step = 1.0 / 60.0;
// Also bounds the loops below, so a run that never ends fails its expectations instead of hanging.
constexpr int32_t FrameLimit = 6000;  // 100 s: far beyond the level's length

// What one frame of a run looked like: the input the game saw, the clocks, and where the runner
// stood. A replay must reproduce every frame of it exactly, not only the run's summary.
struct FrameState {
    double time = 0, unscaledTime = 0;
    std::vector<Touch> touches;
    // While this is false, runner keeps its default value, so two frames without a runner compare
    // equal on position.
    bool hasRunner = false;
    Vector3 runner;

    // Compares the clocks and positions exactly, with no tolerance: a tiny drift in one frame
    // would grow over the thousands that follow, and the first difference is what tells where a
    // replay went wrong.
    friend bool operator==(const FrameState& a, const FrameState& b) {
        return engine::testing::SameTouches(a.touches, b.touches) && a.time == b.time &&
               a.unscaledTime == b.unscaledTime && a.hasRunner == b.hasRunner && a.runner.x == b.runner.x &&
               a.runner.y == b.runner.y && a.runner.z == b.runner.z;
    }
};

// Text for failure messages. Times are printed with six decimals, so two frames may differ in
// value and still read the same here.
std::string Describe(const FrameState& f) {
    std::string s = "time " + std::to_string(f.time) + ", unscaled " + std::to_string(f.unscaledTime) + ", runner ";
    s += f.hasRunner ? ::testing::PrintToString(f.runner) : std::string("none");
    for (const Touch& t : f.touches)
        s += ", finger " + std::to_string(t.fingerId) + " phase " + std::to_string(static_cast<int>(t.phase)) + " at " +
             ::testing::PrintToString(t.position);
    return s;
}

// Reads the state after a step. The game, its player and the player's character may each be
// absent, for instance while a scene is not yet up, so they are tested in that order and hasRunner
// stays false if one is.
FrameState Capture(World& world) {
    FrameState f;
    f.time = world.GetTime().time;
    f.unscaledTime = world.GetTime().unscaledTime;
    f.touches = InputSystem::Of(world).Touches();
    if (game::Game::HasInstance() && game::Game::Instance().Player() != nullptr) {
        if (const game::GameCharacter* runner = game::Game::Instance().Player()->GameCharacter()) {
            f.hasRunner = true;
            f.runner = runner->GetTransform().Position();
        }
    }
    return f;
}

// What a run leaves behind, held by value so that it can be examined after the run's world is
// gone. record is filled for recorded runs and stays empty for a replay; godModeAt stays -1 if god
// mode was not seen.
struct Played {
    std::vector<FrameState> frames;
    game::RunReport report;
    InputRecord record;
    bool sawGodMode = false;
    double godModeAt = -1;
    std::size_t errors = 0;
    std::vector<std::string> messages;
};

class LevelPlay : public ::testing::Test {
protected:
    // The physics settings are reached through static calls and not through a world, so they are
    // reset here to keep one test's values from reaching the next.
    void TearDown() override { Physics::ResetSettings(); }

    // One run on a fresh world (each world's random generator starts from the same seed).
    // `between` runs before each frame with the frame's number (what a person does meanwhile).
    static Played Play(std::optional<game::AutoplayMode> bot, const InputRecord* replay = nullptr,
                       const std::function<void(World&, int32_t)>& between = {}) {
        engine::testing::TestWorld w;
        w.SetScreen(750, 1334);
        World& world = w.GetWorld();
        BuildSettings::Current().ApplyTo(world);
        // The loop below ends when the world is asked to quit. The restart test passes false here
        // instead and polls Over(), because it needs the world to carry on after the end.
        game::RunMonitor::Install(world, true, 0.5);
        // A replay passes no bot: its touches come from the record, and a bot beside it would add
        // a second set.
        if (bot) game::AutoplayBot::Install(world, *bot);
        game::InstallPauseKey(world);
        InputSystem& input = InputSystem::Of(world);
        // Recording or replaying starts before the scene loads, so the first frame is already
        // covered.
        if (replay != nullptr)
            input.StartReplay(*replay);
        else
            input.StartRecording();
        world.LoadSceneNow(0);
        Played p;
        int32_t frames = 0;
        while (!world.QuitRequested() && frames < FrameLimit) {
            // A replay uses the recorded length of each frame. If it outlives the record it goes
            // on with the fixed step, up to the frame limit, so a run that diverged shows up as a
            // different frame count.
            const double dt = replay != nullptr && static_cast<std::size_t>(frames) < replay->FrameCount()
                                  ? replay->FrameDelta(static_cast<std::size_t>(frames))
                                  : Step;
            // Called before the step, so that input pushed here is there for the frame about to
            // run. The first call gets frame 0.
            if (between) between(world, frames);
            w.Step(dt);
            ++frames;
            p.frames.push_back(Capture(world));
            // Latches the first frame on which god mode is seen, so a later loss of it does not
            // clear the result.
            if (!p.sawGodMode && game::Game::HasInstance() && game::Game::Instance().Player() != nullptr &&
                game::Game::Instance().Player()->IsGodMode()) {
                p.sawGodMode = true;
                p.godModeAt = world.GetTime().time;
            }
        }
        // Must happen while the world is still alive, since the report is read from the running
        // game. The frame count and the simulated time are filled in from this loop; a measured
        // real time would make the JSON of a run and its replay differ.
        p.report.ReadGame();
        p.report.frames = frames;
        p.report.simulatedSeconds = world.GetTime().time;
        if (replay == nullptr) p.record = input.StopRecording();
        p.errors = w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception);
        p.messages = w.Messages();
        return p;
    }
};

TEST_F(LevelPlay, TheWinningBotReachesGodModeWinsTheFinisherAndTheMeterPicksTheWall) {
    const Played p = Play(game::AutoplayMode::Win);
    EXPECT_EQ(p.errors, 0u) << ::testing::PrintToString(p.messages);
    EXPECT_EQ(p.report.outcome, "complete") << p.report.ToJson();
    EXPECT_TRUE(p.sawGodMode);
    EXPECT_TRUE(p.report.godMode);
    EXPECT_GE(p.report.bonus, game::PlayerInfo::BonusNeededForGodMod);
    EXPECT_EQ(p.report.gear.size(), 4u) << p.report.ToJson();
    // The level takes 45 to 75 s at the base speed; god mode only makes the rest faster.
    EXPECT_GT(p.report.simulatedSeconds, 30.0);
    EXPECT_LT(p.report.simulatedSeconds, 90.0);
    // The bot taps ten times a second: the meter ends high, and the wall follows the meter's rule
    // (smallest k of 5 with k / 5 >= m).
    EXPECT_GT(p.report.meter, 0.3f);
    // A negative wall means none was picked, so the rule below is not worth checking then.
    ASSERT_GE(p.report.wall, 0);
    int32_t expected = 0;
    // The report's wall counts from 0 while k counts from 1. A meter of 0.5 fails at 1/5 and 2/5
    // and passes at 3/5, so k is 3 and the wall 2.
    for (int32_t k = 1; k <= 5; ++k)
        if (static_cast<float>(k) / 5.0f >= p.report.meter) {
            expected = k - 1;
            break;
        }
    EXPECT_EQ(p.report.wall, expected) << p.report.ToJson();
}

TEST_F(LevelPlay, TheLosingBotEndsEarlyOnTheFailedView) {
    const Played p = Play(game::AutoplayMode::Lose);
    EXPECT_EQ(p.errors, 0u) << ::testing::PrintToString(p.messages);
    EXPECT_EQ(p.report.outcome, "failed") << p.report.ToJson();
    EXPECT_FALSE(p.sawGodMode);
    // The run failed before the finisher, so no wall was picked.
    EXPECT_EQ(p.report.wall, -1);
    // Three pieces of other sets end the run before the level's end is reached.
    int32_t wrong = 0;
    // rfind with position 0 looks for the prefix at the very start of the name, so this counts the
    // pieces that are not from the Grapplor set.
    for (const std::string& g : p.report.gear) wrong += g.rfind("Grapplor.", 0) == 0 ? 0 : 1;
    EXPECT_GE(wrong, game::PlayerInfo::WrongGearLimit) << p.report.ToJson();
    EXPECT_LT(p.report.simulatedSeconds, 45.0);
}

TEST_F(LevelPlay, ARecordedRunReplaysFrameByFrame) {
    const Played recorded = Play(game::AutoplayMode::Win);
    ASSERT_FALSE(recorded.record.Empty());
    ASSERT_EQ(recorded.report.outcome, "complete") << recorded.report.ToJson();
    // Goes through the text form, so a frame length or touch position that lost precision in
    // writing or reading would show as a differing frame.
    const InputRecord reread = InputRecord::FromText(recorded.record.ToText());
    const Played replayed = Play(std::nullopt, &reread);
    // Has to stop the test on failure, because the loop below indexes both lists with the same i.
    ASSERT_EQ(replayed.frames.size(), recorded.frames.size());
    std::size_t runnerFrames = 0;
    for (std::size_t i = 0; i < recorded.frames.size(); ++i) {
        // Stops at the first differing frame; the ones after it would mostly repeat the same
        // divergence.
        ASSERT_TRUE(replayed.frames[i] == recorded.frames[i])
            << "frame " << i << " differs:\n  recorded " << Describe(recorded.frames[i]) << "\n  replayed "
            << Describe(replayed.frames[i]);
        runnerFrames += recorded.frames[i].hasRunner ? 1 : 0;
    }
    // The comparison saw the runner move through the level, not an empty scene.
    EXPECT_GT(runnerFrames, recorded.frames.size() / 2);
    EXPECT_EQ(replayed.report.ToJson(), recorded.report.ToJson());
}

// Esc twice, and the window losing focus and getting it back: all of it is in the record, so the
// replay pauses where the run paused and ends on the same frame with the same summary.
TEST_F(LevelPlay, ARunThatWasPausedReplaysToTheSameSummary) {
    constexpr int32_t esc = static_cast<int32_t>(KeyCode::Escape);
    const Played recorded = Play(game::AutoplayMode::Win, nullptr, [](World& world, int32_t frame) {
        InputSystem& input = InputSystem::Of(world);
        // Frame 600 presses Esc to pause and frame 780 presses it again to resume, with the
        // release one frame later each time. The check at frame 700 falls between the two.
        if (frame == 600 || frame == 780) input.PushKey(esc, true);
        if (frame == 601 || frame == 781) input.PushKey(esc, false);
        if (frame == 700) {
            EXPECT_EQ(Time::TimeScale(), 0.0f) << "Esc did not pause";
        }
        // The application pause lasts a single frame, long enough to put one "pause on" and one
        // "pause off" into the record.
        if (frame == 1500) world.SetApplicationPaused(true);
        if (frame == 1501) world.SetApplicationPaused(false);
    });
    ASSERT_EQ(recorded.report.outcome, "complete") << recorded.report.ToJson();
    const std::string text = recorded.record.ToText();
    EXPECT_NE(text.find("key " + std::to_string(esc) + " down"), std::string::npos);
    EXPECT_NE(text.find("pause on"), std::string::npos);
    EXPECT_NE(text.find("pause off"), std::string::npos);
    const InputRecord reread = InputRecord::FromText(text);
    EXPECT_EQ(reread, recorded.record);
    // Neither the bot nor the callback is passed, so the Esc presses and the application pause can
    // come from the record alone.
    const Played replayed = Play(std::nullopt, &reread);
    EXPECT_EQ(replayed.report.ToJson(), recorded.report.ToJson());
    EXPECT_EQ(replayed.report.frames, recorded.report.frames);
}

TEST_F(LevelPlay, RestartLoadsSceneZeroWithAFreshGame) {
    engine::testing::TestWorld w;
    w.SetScreen(750, 1334);
    World& world = w.GetWorld();
    BuildSettings::Current().ApplyTo(world);
    // Drives the world itself instead of calling Play, since the end screen has to be alive and
    // clickable after the run is over.
    game::RunMonitor& monitor = game::RunMonitor::Install(world, false, 0.5);
    game::AutoplayBot::Install(world, game::AutoplayMode::Lose);
    world.LoadSceneNow(0);
    for (int32_t i = 0; i < FrameLimit && !monitor.Over(); ++i) w.Step(Step);
    ASSERT_TRUE(monitor.Over());
    // After the restart this pointer serves just as an address to compare with; it must not be
    // read through then.
    game::PlayerInfo* before = game::Game::Instance().Player();
    ASSERT_NE(before, nullptr);
    // The run must have collected something, or the empty gear list after the restart would prove
    // nothing.
    ASSERT_GT(before->Gears().size(), 0u);

    // Press and release the restart button where it is drawn.
    game::UIEndScreen* end = game::GameUI::Instance().EndScreen();
    ASSERT_NE(end, nullptr);
    const Transform* button = end->GetTransform().Find("Restart Button");
    ASSERT_NE(button, nullptr) << "the end screen has no Restart button";
    // The button is placed in world space, so the UI camera converts its position into the screen
    // pixels that touches use.
    const Vector2 at =
        RectTransformUtility::WorldToScreenPoint(library::TargetCamera::Instance().UICamera(), button->Position());
    InputSystem& input = InputSystem::Of(world);
    input.PushTouch(0, TouchPhase::Began, at.x, at.y);
    w.Step(Step);
    // Press and release go into separate frames so that the UI sees the finger down before it sees
    // it lifted. The extra frames leave time for the scene to load again.
    input.PushTouch(0, TouchPhase::Ended, at.x, at.y);
    w.StepFrames(3);

    EXPECT_EQ(world.ActiveScene().BuildIndex(), 0);
    game::PlayerInfo* after = game::Game::Instance().Player();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->BonusCount(), 0);
    EXPECT_TRUE(after->Gears().empty());
    // The end screen is fetched anew, because the pointer in end belongs to the scene that was
    // replaced.
    EXPECT_FALSE(game::GameUI::Instance().EndScreen()->Owner().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    // The same monitor stays installed across the restart and must no longer report the finished
    // run.
    EXPECT_FALSE(monitor.Over());
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u)
        << ::testing::PrintToString(w.Messages());
}

// The match is exact: capitals, a trailing space and an empty string all give no mode.
TEST(AutoplayMode, ReadsItsTwoNamesOnly) {
    EXPECT_EQ(game::ParseAutoplayMode("win"), game::AutoplayMode::Win);
    EXPECT_EQ(game::ParseAutoplayMode("lose"), game::AutoplayMode::Lose);
    for (const char* bad : {"", "Win", "draw", "win "}) EXPECT_FALSE(game::ParseAutoplayMode(bad).has_value()) << bad;
}

TEST(RunReport, PrintsOneJsonLineWithEveryFigure) {
    game::RunReport r;
    r.level = 8;
    r.scene = "Level2";
    r.outcome = "complete";
    r.bonus = 15;
    r.gear = {"Grapplor.Head", "Grapplor.Chest"};
    r.godMode = true;
    // Printed with four decimals, as 0.6123.
    r.meter = 0.61234567f;
    r.wall = 3;
    r.frames = 3600;
    // Rounded when printed, yet a whole number keeps one decimal: 60.0.
    r.simulatedSeconds = 60.00001;
    r.wallSeconds = 2.5;
    EXPECT_EQ(
        r.ToJson(),
        R"({"level":8,"scene":"Level2","outcome":"complete","bonus":15,"gear":["Grapplor.Head","Grapplor.Chest"],"godMode":true,)"
        R"("meter":0.6123,"wall":3,"frames":3600,"simulatedSeconds":60.0,"wallSeconds":2.5})");
    // Inside the program -1 stands for no wall; in the JSON it becomes null, so a reader cannot
    // mistake it for an index.
    r.wall = -1;
    EXPECT_NE(r.ToJson().find(R"("wall":null)"), std::string::npos);
}

}  // namespace
