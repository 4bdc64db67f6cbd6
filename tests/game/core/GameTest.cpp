/*
 * Takes the game service through starts, pauses, resumes and quits, and checks what it keeps in
 * the preferences and reads back. StartGame requests the service and runs one frame; Restart ends
 * that run but keeps the preferences, so a second StartGame loads what the first one saved. Time
 * comes from the test world's clock, which tests can advance without running frames, as if the
 * game were in the background. Further tests cover unreadable saved states, the Android resolution
 * and the analytics service's play time and log lines.
 */
#include "game/core/Game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/content/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/core/DateTime.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/serialization/JsonSerializer.h"
#include "engine/testing/TestWorld.h"
#include "engine/tween/TweenManager.h"
#include "game/services/Analytics.h"

using namespace game;
using engine::Prefs;
using engine::testing::TestWorld;

namespace {

// Starts the game the way the scene does: the first request makes the service from its
// template, and the first frame runs its start hook.
Game& StartGame(TestWorld& w) {
    Game& game = Game::Instance();
    w.Step();
    return game;
}

// Decodes the stored text into a fresh state without asking the running game, so a test can tell
// what was written from what is in memory. Members missing from the text keep their creation
// values.
GameData StoredState() {
    GameData data;
    engine::JsonSerializer::FromJsonOverwrite(Prefs::GetString(Game::GameDataKey), data);
    return data;
}

}  // namespace

TEST(GameTest, FirstStartSendsTheEventOnceAndLaterStartsLoad) {
    TestWorld w;
    Game& game = StartGame(w);
    EXPECT_TRUE(game.IsInitialized());
    // Nothing is stored yet, so there is nothing to load.
    EXPECT_EQ(w.CountLogs("GAME \u25BA Loading..."), 0u);
    EXPECT_EQ(w.CountLogs("ANALYTICS \u25BA Fake FirstGameStart()"), 1u);
    // The flag has a key of its own outside the saved state, and it is what keeps the second start
    // from sending the event again.
    EXPECT_EQ(Prefs::GetInt(Game::FirstGameStartSentKey), 1);
    EXPECT_EQ(game.Data()->Version, engine::Application::Version());
    EXPECT_EQ(engine::Application::TargetFrameRate(), 300);
    EXPECT_EQ(engine::Application::VSyncCount(), 0);
    EXPECT_GE(engine::TweenManager::Current().Capacity(), 500u);

    w.Restart();  // quitting saved the state
    // Drops the first run's lines, so the counts below belong to the second start alone.
    w.ClearLogs();
    StartGame(w);
    EXPECT_EQ(w.CountLogs("GAME \u25BA Loading..."), 1u);
    EXPECT_EQ(w.CountLogs("ANALYTICS \u25BA Fake FirstGameStart()"), 0u);
    EXPECT_TRUE(Game::HasInstance());
}

TEST(GameTest, PauseSavesAndResumeFastForwardsOnlyAfterTenSeconds) {
    TestWorld w;
    StartGame(w);
    const auto savedAt = w.GetClock().UtcTicks();
    w.GetWorld().SetApplicationPaused(true);
    EXPECT_EQ(w.CountLogs("GAME \u25BA Application paused"), 1u);
    EXPECT_EQ(w.CountLogs("GAME \u25BA Saving..."), 1u);
    EXPECT_EQ(StoredState().SaveDate.Ticks, savedAt);

    w.GetClock().Advance(9.9);
    w.GetWorld().SetApplicationPaused(false);
    EXPECT_EQ(w.CountLogs("GAME \u25BA Application resumed"), 1u);
    EXPECT_EQ(w.CountLogs("GAME \u25BA Fast forwarding..."), 0u);
    // Resuming clears the date even when too little time has passed for a fast forward.
    EXPECT_EQ(Game::Instance().Data()->SaveDate.Ticks, 0);

    // Pausing again stores a new date, so the ten seconds count from here and the earlier 9.9 are
    // not added. Exactly ten is already enough.
    w.GetWorld().SetApplicationPaused(true);
    w.GetClock().Advance(10);
    w.GetWorld().SetApplicationPaused(false);
    EXPECT_EQ(w.CountLogs("GAME \u25BA Fast forwarding..."), 1u);
}

// What a later start reads back of the saved state: the rating request's iteration and time left
// as saved, the version of the running build, and the save's time stamp (seen through the fast
// forward it causes, which then clears it).
TEST(GameTest, ALaterStartReadsBackTheSavedState) {
    TestWorld w;
    Game& game = StartGame(w);
    game.Data()->AppRatingRequestIteration = 4;
    game.Data()->AppRatingRequestTimeLeft = 5000;
    // Shows that a start puts the running build's version over the stored one.
    game.Data()->Version = "an older build";
    const auto savedAt = w.GetClock().UtcTicks();
    w.Restart();  // quitting saves
    ASSERT_EQ(StoredState().SaveDate.Ticks, savedAt);
    ASSERT_EQ(StoredState().AppRatingRequestIteration, 4);

    w.GetClock().Advance(10);
    w.ClearLogs();
    Game& again = StartGame(w);
    EXPECT_EQ(again.Data()->AppRatingRequestIteration, 4);
    // The ten seconds away are not taken off the countdown; the tolerance leaves room for the
    // frame that has run.
    EXPECT_NEAR(again.Data()->AppRatingRequestTimeLeft, 5000.0f, 1.0f);
    EXPECT_EQ(again.Data()->Version, engine::Application::Version());
    EXPECT_EQ(w.CountLogs("GAME \u25BA Fast forwarding..."), 1u) << "the saved time stamp was not read";
    EXPECT_EQ(again.Data()->SaveDate.Ticks, 0);
}

TEST(GameTest, SaveDateElapsedSeconds) {
    TestWorld w;
    SaveDate d;
    // A date that was never saved counts as no time passed.
    EXPECT_EQ(d.ElapsedSeconds(), 0);
    d.SaveNow();
    w.GetClock().Advance(12.7);
    // Whole seconds, cut off and not rounded: 12.7 gives 12.
    EXPECT_EQ(d.ElapsedSeconds(), 12);
    // A device clock set back can leave a saved date ahead of now. That must give 0, not -100.
    d.Ticks = w.GetClock().UtcTicks() + engine::DateTime::TicksPerSecond * 100;  // in the future
    EXPECT_EQ(d.ElapsedSeconds(), 0);
    d.Ticks = -5;
    EXPECT_EQ(d.ElapsedSeconds(), 0);
}

TEST(GameTest, RatingCountdownRunsInRealTimeAndInfinitySurvivesSaving) {
    TestWorld w;
    Prefs::SetString(Game::GameDataKey, R"({"AppRatingRequestTimeLeft": 120})");
    Game& game = StartGame(w);
    // Slowed first, then stopped altogether: both minutes still count in full, and 120 - 60 - 60
    // leaves 0.
    engine::Time::SetTimeScale(0.056140352f);
    w.StepSeconds(60);
    engine::Time::SetTimeScale(0);
    w.StepSeconds(60);
    EXPECT_NEAR(game.Data()->AppRatingRequestTimeLeft, 0.0f, 0.05f);
    w.StepSeconds(5);
    EXPECT_LT(game.Data()->AppRatingRequestTimeLeft, -4.9f);  // no lower bound

    // Infinity stays infinite however much is counted off. JSON has no number for it, so the saved
    // text needs its own way to carry it through the restart.
    game.Data()->AppRatingRequestTimeLeft = std::numeric_limits<float>::infinity();
    w.Restart();
    Game& again = StartGame(w);
    w.StepSeconds(1);
    EXPECT_TRUE(std::isinf(again.Data()->AppRatingRequestTimeLeft));
}

TEST(GameTest, StoredStateStartsFromCreationValuesNotTheEditorDefault) {
    TestWorld w;
    // A scene whose game carries an editor-set default state.
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"name": "Game", "components": [{"type": "Game",
            "fields": {"_data": {"AppRatingRequestIteration": 5, "AppRatingRequestTimeLeft": 30}}}]}]})",
                                  "defaults.json");
    Game& withDefault = StartGame(w);
    EXPECT_EQ(withDefault.Data()->AppRatingRequestIteration, 5);  // no stored state: the default's copy

    // The iteration is missing from this text. It must read 0, not the scene's 5, which shows that
    // loading starts from a new state and not from the editor's default. The unknown key is
    // skipped.
    Prefs::SetString(Game::GameDataKey, R"({"AppRatingRequestTimeLeft": 7, "Unknown": [1, 2]})");
    withDefault.LoadData();
    EXPECT_EQ(withDefault.Data()->AppRatingRequestIteration, 0);
    // Exact, because no frame has run since the load to count anything off.
    EXPECT_EQ(withDefault.Data()->AppRatingRequestTimeLeft, 7);
}

// The level the player is on came later than the rest of the state: a state stored before it
// starts on the first level and keeps everything else; once saved, the level goes with it.
TEST(GameTest, AStateStoredWithoutTheLevelStartsOnTheFirstLevelAndKeepsTheRest) {
    TestWorld w;
    Prefs::SetString(Game::GameDataKey, R"({"SaveDate": {"Ticks": 0}, "Version": "0.0.9", "PlayerInfo": {},)"
                                        R"( "AppRatingRequestIteration": 3, "AppRatingRequestTimeLeft": 42})");
    Game& game = StartGame(w);
    ASSERT_TRUE(game.IsInitialized());
    EXPECT_EQ(game.Data()->LevelIndex, 0);
    EXPECT_EQ(game.Data()->AppRatingRequestIteration, 3);
    EXPECT_NEAR(game.Data()->AppRatingRequestTimeLeft, 42.0f, 0.1f);

    game.Data()->LevelIndex = 7;
    game.SaveData();
    // Read from the store before any restart, so it is SaveData that wrote the level and not the
    // save on quitting.
    EXPECT_EQ(StoredState().LevelIndex, 7);
    EXPECT_EQ(StoredState().AppRatingRequestIteration, 3);
    w.Restart();
    EXPECT_EQ(StartGame(w).Data()->LevelIndex, 7);
}

TEST(GameTest, QuitWithoutSavingLeavesTheStoreUntouched) {
    TestWorld w;
    Game& game = StartGame(w);
    // Put in place after the start, so that a save on the way out would overwrite it and be
    // noticed.
    Prefs::SetString(Game::GameDataKey, "{\"Version\": \"old\"}");
    w.ClearLogs();
    // True leaves out the save that quitting otherwise makes.
    game.Quit(true);
    EXPECT_TRUE(engine::Application::IsQuitting());
    w.Restart();
    EXPECT_EQ(w.CountLogs("GAME \u25BA Application quit"), 1u);
    EXPECT_EQ(w.CountLogs("GAME \u25BA Saving..."), 0u);
    EXPECT_EQ(Prefs::GetString(Game::GameDataKey), "{\"Version\": \"old\"}");
}

TEST(GameTest, UnreadableSaveIsKeptAsideAndTheGameGoesOn) {
    TestWorld w;
    // Cut off in the middle of a key, like a write that was interrupted.
    const std::string broken = R"({"SaveDate": {"Ticks": 12, "AppRating)";
    Prefs::SetString(Game::GameDataKey, broken);
    Game& game = StartGame(w);
    EXPECT_TRUE(game.IsInitialized());
    EXPECT_FALSE(engine::Application::IsQuitting());
    EXPECT_EQ(w.CountLogs(engine::LogType::Error), 1u);
    EXPECT_TRUE(w.HasLogContaining("Game.Data"));
    // The raw text is kept unchanged, although none of it could be read.
    EXPECT_EQ(Prefs::GetString(Game::UnreadableGameDataKey), broken);

    // From here on it saves as usual, and the next start reads the new state.
    w.GetWorld().SetApplicationPaused(true);
    EXPECT_EQ(StoredState().Version, engine::Application::Version());
    w.Restart();
    w.ClearLogs();
    StartGame(w);
    EXPECT_EQ(w.CountLogs(engine::LogType::Error), 0u);
    // Neither the later save nor the clean start removes the copy set aside.
    EXPECT_EQ(Prefs::GetString(Game::UnreadableGameDataKey), broken);
}

// Each of these once locked the player out at every start: a crash (deep nesting, through the
// library's recursive copy) or an exit (a number too big for a double) instead of the mended path.
TEST(GameTest, EveryKindOfUnreadableStateTakesTheMendedPath) {
    // Well-formed JSON whose only trouble is its depth of 100000 objects, inside a member that
    // holds no data.
    std::string deep = "{\"PlayerInfo\": ";
    for (int i = 0; i < 100000; ++i) deep += "{\"a\":";
    deep += "1";
    for (int i = 0; i < 100000; ++i) deep += "}";
    deep += ", \"Version\": \"x\"}";
    // 1e400 is beyond the largest double, about 1.8e308. 99999999999 fits a double but not a
    // 32-bit integer, whose largest value is 2147483647. The last text breaks off inside its
    // array.
    const std::string states[] = {deep, R"({"AppRatingRequestTimeLeft": 1e400})",
                                  R"({"AppRatingRequestIteration": 1e400})",
                                  R"({"AppRatingRequestIteration": 99999999999})", R"([1, 2)"};
    for (const std::string& state : states) {
        // A new world for each state, so that one error is counted per state.
        TestWorld w;
        Prefs::SetString(Game::GameDataKey, state);
        Game& game = StartGame(w);
        // The deep state is about 600000 characters long, so a failure prints only its beginning.
        EXPECT_TRUE(game.IsInitialized()) << state.substr(0, 60);
        EXPECT_FALSE(engine::Application::IsQuitting()) << state.substr(0, 60);
        EXPECT_EQ(w.CountLogs(engine::LogType::Error), 1u) << state.substr(0, 60);
        EXPECT_EQ(Prefs::GetString(Game::UnreadableGameDataKey), state);
        // The text is moved and not just copied. With the main key gone, the next start finds no
        // state instead of meeting the same broken one again.
        EXPECT_FALSE(Prefs::HasKey(Game::GameDataKey));
    }
}

TEST(GameTest, TheLastThreeUnreadableStatesAreKeptNewestFirst) {
    TestWorld w;
    Game& game = StartGame(w);
    for (const char* broken : {"[1", "[2", "[3", "[4"}) {
        // Each load moves the older copies one place down. After "[4" the places hold "[4", "[3"
        // and "[2", and "[1" has dropped out.
        Prefs::SetString(Game::GameDataKey, broken);
        game.LoadData();
    }
    EXPECT_EQ(Prefs::GetString(Game::UnreadableGameDataKeyAt(1)), "[4");
    EXPECT_EQ(Prefs::GetString(Game::UnreadableGameDataKeyAt(2)), "[3");
    EXPECT_EQ(Prefs::GetString(Game::UnreadableGameDataKeyAt(3)), "[2");
    EXPECT_FALSE(Prefs::HasKey(Game::UnreadableGameDataKeyAt(4)));
    EXPECT_EQ(Game::UnreadableGameDataKeyAt(2), "Game.Data.Unreadable.2");
}

TEST(GameTest, AndroidResolutionRule) {
    struct Case {
        int w, h, expectedW, expectedH;
    };
    // The expected sizes keep the screen's shape and are at least 720 wide and 1334 high.
    // 1440x3120 at width 720 is 1560 high, which is enough. 1200x1920 would be only 1152 high, so
    // the height becomes 1334 and the width 833.75, cut to 833. A small screen such as 720x1280 is
    // scaled up.
    const Case cases[] = {{1080, 1920, 750, 1334},
                          {1440, 3120, 720, 1560},
                          {1080, 2400, 720, 1600},
                          {720, 1280, 750, 1334},
                          {1200, 1920, 833, 1334}};
    for (const auto& c : cases) {
        int32_t w = 0, h = 0;
        Game::AndroidResolution(c.w, c.h, w, h);
        EXPECT_EQ(w, c.expectedW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.expectedH) << c.w << "x" << c.h;
    }
    TestWorld world;
    // Platform and screen must be set before the game starts, since starting is what applies the
    // rule.
    world.SetPlatform(engine::RuntimePlatform::Android);
    world.SetScreen(1200, 1920);
    StartGame(world);
    EXPECT_EQ(engine::Screen::Width(), 833);
    EXPECT_EQ(engine::Screen::Height(), 1334);
}

TEST(AnalyticsTest, PlayTimeAcrossPauseAndResume) {
    TestWorld w;
    Prefs::SetString(Analytics::CurrentGameplayTimeKey, "100");
    Analytics& analytics = Analytics::Instance();
    // Initialize picks up the stored 100 seconds, to which the 30 played are added.
    analytics.Initialize();
    w.StepSeconds(30);
    EXPECT_EQ(analytics.GetTotalGameplayTime(), 130);
    w.GetWorld().SetApplicationPaused(true);
    // Pausing writes the total at once, so it is kept even if the game never resumes.
    EXPECT_EQ(Prefs::GetString(Analytics::CurrentGameplayTimeKey), "130");
    w.GetClock().Advance(600);  // time in the background does not count
    w.GetWorld().SetApplicationPaused(false);
    w.StepSeconds(5);
    // 130 + 5. Counting the background time would give 735.
    EXPECT_EQ(analytics.GetTotalGameplayTime(), 135);
}

TEST(AnalyticsTest, BrokenStoredPlayTimeCountsFromZero) {
    TestWorld w;
    Prefs::SetString(Analytics::CurrentGameplayTimeKey, "12 minutes");
    Analytics::Instance().Initialize();
    EXPECT_EQ(w.CountLogs(engine::LogType::Error), 1u);
    w.StepSeconds(3);
    // The stored text is refused as a whole: taking its leading number would give 15 here.
    EXPECT_EQ(Analytics::Instance().GetTotalGameplayTime(), 3);
}

TEST(AnalyticsTest, DummyLogsEveryEvent) {
    TestWorld w;
    Analytics& a = Analytics::Instance();
    a.AdInterstitialStart("x");
    // The completed events are given no placement; their lines repeat the one from the start or
    // suggestion before them, so the order of these calls matters.
    a.AdInterstitialCompleted();
    a.AdRewardedSuggested("shop");
    a.AdRewardedCompleted();
    a.ItemUnlocked("");
    // The whole list is compared, so an extra, missing or misplaced line fails too.
    EXPECT_EQ(w.Messages(), (std::vector<std::string>{
                                "ANALYTICS \u25BA Fake AdInterstitialStart(x)",
                                "ANALYTICS \u25BA Fake AdInterstitialCompleted(x)",
                                "ANALYTICS \u25BA Fake AdRewardedSuggested(shop)",
                                "ANALYTICS \u25BA Fake AdRewardedCompleted(shop)",
                                "ANALYTICS \u25BA Fake ItemUnlocked()",
                            }));
    // The service survives scene loads.
    EXPECT_EQ(&a.Owner().GetScene(), &w.GetWorld().SurvivorScene());
}
