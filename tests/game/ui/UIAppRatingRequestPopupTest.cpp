/*
 * Loads the small level and follows the app rating request from Game through the popup to the
 * countdown and refusal count in GameData. A request is ignored while the countdown is positive;
 * otherwise it waits two seconds of game time and for the camera to track the player, then shows
 * the popup and awaits its answer. A no raises the count and restarts the countdown from a table,
 * while a yes opens the store and makes the countdown infinite. After a click, tests step a few
 * frames before they read the data, because the answer arrives through a queue.
 */
#include "game/ui/UIAppRatingRequestPopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/widgets/Button.h"
#include "game/camera/GameCamera.h"
#include "game/core/Game.h"
#include "game/ui/GameUI.h"
#include "tests/game/ui/SmallLevel.h"

using namespace game;
using engine::testing::TestWorld;

namespace {

struct RatingFixture {
    TestWorld w;
    std::vector<std::string> opened;

    RatingFixture() {
        // Installed before the level loads, so URLs are recorded instead of opened. The view is
        // copied into a string because it need not outlive the call.
        w.GetWorld().App().openUrl = [this](std::string_view url) {
            opened.emplace_back(url);
            return true;
        };
        engine::SceneLoader::LoadText(game::testing::SmallLevel, "small.json");
        w.Step();
    }
    // These accessors look the objects up on every call, so they still work after a test restarts
    // the world and loads the level again.
    Game& TheGame() { return Game::Instance(); }
    GameData& Data() { return *Game::Instance().Data(); }
    UIAppRatingRequestPopup& Popup() { return *GameUI::Instance().AppRatingRequestPopup(); }
    bool Shown() { return Popup().Owner().ActiveSelf(); }
    // A failed ASSERT leaves only this function, not the calling test; it is there to stop the
    // null dereference below. The button is pressed directly, without any touch input.
    void Click(const char* path) {
        engine::Transform* t = Popup().GetTransform().Find(path);
        ASSERT_NE(t, nullptr) << path;
        t->Owner().GetComponent<engine::Button>()->Press();
    }
};

}  // namespace

TEST(AppRatingRequest, RefusalsInARowLengthenTheCountdownByTheTable) {
    // Entry i is the delay after refusal i + 1: 3600 s for the first two, 7200 s for the third and
    // fourth, 14400 s for the fifth to eighth, and 21600 s from the ninth on.
    const std::vector<float> expected{3600, 3600, 7200, 7200, 14400, 14400, 14400, 14400, 21600, 21600};
    RatingFixture f;
    // A request also waits for the camera, so the timings below hold only if it is tracking the
    // player from the start.
    ASSERT_TRUE(GameCamera::Instance().IsTrackingPlayer());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        f.Data().AppRatingRequestTimeLeft = 0;  // exactly 0 allows the request
        f.TheGame().TryShowAppRatingRequest();
        f.w.StepSeconds(1.9);
        EXPECT_FALSE(f.Shown()) << "the request waits 2 s";
        f.w.StepSeconds(0.2);
        ASSERT_TRUE(f.Shown()) << "refusal " << i;
        // Alternating the two buttons shows that closing the popup counts as a refusal just as No
        // does.
        f.Click(i % 2 == 0 ? "Body/No Button" : "Body/Close Button");
        f.w.StepFrames(3);  // the answer reaches the request through the continuation queue
        EXPECT_FALSE(f.Shown());
        EXPECT_EQ(f.Data().AppRatingRequestIteration, static_cast<int32_t>(i + 1));
        // The countdown is already running during the frames stepped after the click, hence the
        // tolerance.
        EXPECT_NEAR(f.Data().AppRatingRequestTimeLeft, expected[i], 0.1f) << "refusal " << i + 1;
    }
    // A positive remainder blocks the request.
    f.Data().AppRatingRequestTimeLeft = 0.001f;
    f.TheGame().TryShowAppRatingRequest();
    f.w.StepSeconds(3);
    EXPECT_FALSE(f.Shown());
    EXPECT_TRUE(f.opened.empty());

    // Counts that make no sense fall to the last row.
    for (const int32_t odd : {0, -3, 9, 1000}) EXPECT_EQ(Game::AppRatingRequestDelay(odd), 21600.0f);
}

TEST(AppRatingRequest, TheCountdownRunsInRealTimeAndTheRequestWaitsInGameTime) {
    for (const float scale : {0.0f, 0.056140352f}) {
        RatingFixture f;
        f.Data().AppRatingRequestTimeLeft = 30;
        engine::Time::SetTimeScale(scale);
        // Leaves 30 - 29.5 = 0.5 s. The request made then is dropped, not queued, so a second call
        // is needed once the countdown has passed zero.
        f.w.StepSeconds(29.5);
        f.TheGame().TryShowAppRatingRequest();  // 0.5 s left: ignored
        f.w.StepSeconds(1);
        EXPECT_LT(f.Data().AppRatingRequestTimeLeft, 0.0f) << "scale " << scale;
        f.TheGame().TryShowAppRatingRequest();
        f.w.StepSeconds(4);
        // Two seconds of game time take 35 s of real time at the slow-motion scale, forever at 0.
        EXPECT_FALSE(f.Shown()) << "scale " << scale;
        if (scale > 0.0f) {
            // At the slow scale 2 / 0.056140352 is about 35.6 s. Four seconds have been stepped
            // already, so this steps the remaining 31.6 s and half a second of margin.
            f.w.StepSeconds(2.0 / scale - 4.0 + 0.5);
            EXPECT_TRUE(f.Shown());
        } else {
            f.w.StepSeconds(60);
            EXPECT_FALSE(f.Shown());
            // The request has stayed pending through the whole pause, so restoring the scale lets
            // it finish its two seconds without another call.
            engine::Time::SetTimeScale(1);
            f.w.StepSeconds(2.1);
            EXPECT_TRUE(f.Shown());
        }
    }
}

TEST(AppRatingRequest, TheRequestWaitsForTheCameraAndSkipsAPopupAlreadyShown) {
    RatingFixture f;
    GameCamera::Instance().To(0.1f, std::nullopt, 10, GameCamera::Unchanged);
    f.TheGame().TryShowAppRatingRequest();
    f.w.StepSeconds(5);
    EXPECT_FALSE(f.Shown()) << "the camera is away from the player";
    GameCamera::Instance().ResetPlayerTracking(0.1f);
    // 0.6 s is less than the two-second wait, so the popup can appear here only if that wait is
    // not started over when the camera returns.
    f.w.StepSeconds(0.6);
    EXPECT_TRUE(f.Shown());

    // A second request that finds the popup up ends without touching the counters.
    f.Data().AppRatingRequestTimeLeft = 0;
    f.TheGame().TryShowAppRatingRequest();
    f.w.StepSeconds(2.5);
    f.Click("Body/No Button");
    f.w.StepFrames(3);
    // The first request counts its refusal. A count of 2 would mean that the second had taken the
    // same answer as well.
    EXPECT_EQ(f.Data().AppRatingRequestIteration, 1);
}

TEST(AppRatingRequest, YesOpensTheStoreAndNeverAsksAgainAcrossSaves) {
    RatingFixture f;
    f.TheGame().TryShowAppRatingRequest();
    f.w.StepSeconds(2.1);
    ASSERT_TRUE(f.Shown());
    f.Click("Body/Yes Button");
    f.w.StepFrames(3);
    EXPECT_FALSE(f.Shown());
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], f.Popup().StoreURL());
    EXPECT_EQ(f.opened[0].rfind("https://", 0), 0u);
    // An infinite countdown stays infinite however much time is taken off it, so the check for a
    // positive remainder blocks every later request.
    EXPECT_TRUE(std::isinf(f.Data().AppRatingRequestTimeLeft));
    EXPECT_EQ(f.Data().AppRatingRequestIteration, 0);

    // Pausing writes the save and the reloaded level reads it back, so infinity has to survive the
    // stored format too.
    f.w.GetWorld().SetApplicationPaused(true);  // saved
    f.w.Restart();
    engine::SceneLoader::LoadText(game::testing::SmallLevel, "small.json");
    f.w.Step();
    EXPECT_TRUE(std::isinf(f.Data().AppRatingRequestTimeLeft));
    f.w.StepSeconds(10);
    f.TheGame().TryShowAppRatingRequest();
    f.w.StepSeconds(3);
    EXPECT_FALSE(f.Shown());
}

TEST(AppRatingRequest, ShowCallsShareOneAnswerAndADisabledPopupAnswersNoAtOnce) {
    RatingFixture f;
    engine::Task<bool> first = f.Popup().Show();
    engine::Task<bool> second = f.Popup().Show();
    EXPECT_TRUE(f.Shown());
    f.w.Step();
    EXPECT_FALSE(first.IsCompleted());
    f.Popup().Hide();
    f.w.Step();
    // Checked with ASSERT because the results below may be read only from completed tasks.
    ASSERT_TRUE(first.IsCompleted() && second.IsCompleted());
    EXPECT_FALSE(first.Result());
    EXPECT_FALSE(second.Result());

    f.Popup().Show();
    f.Popup().Rate();
    f.w.Step();
    EXPECT_FALSE(f.Shown());

    // Off: no popup, an answer of no, and the request counts it as a refusal.
    f.Popup().SetEnabled(false);
    engine::Task<bool> off = f.Popup().Show();
    // No frame is stepped after Show: a disabled popup returns a task that is already complete.
    EXPECT_TRUE(off.IsCompleted());
    EXPECT_FALSE(off.Result());
    EXPECT_FALSE(f.Shown());
    f.TheGame().TryShowAppRatingRequest();
    f.w.StepSeconds(2.2);
    EXPECT_FALSE(f.Shown());
    // Still 1 after the direct Show calls above, since it is the request in Game, not the popup,
    // that counts refusals.
    EXPECT_EQ(f.Data().AppRatingRequestIteration, 1);
    // The refusal falls at about 2 s and the countdown then runs until 2.2 s, so roughly 3599.8 is
    // left.
    EXPECT_NEAR(f.Data().AppRatingRequestTimeLeft, 3600.0f, 0.5f);

    f.Popup().SetEnabled(true);
    f.Popup().DebugShow();
    f.Popup().Hide();
    f.w.StepFrames(3);
    EXPECT_EQ(f.w.CountLogs("Show() result: False"), 1u);
}
