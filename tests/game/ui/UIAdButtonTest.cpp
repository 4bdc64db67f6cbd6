/*
 * Drives a UIAdButton, loaded from a small JSON scene, against a scripted ad service and checks
 * its interactable flag, its error badge and its two callbacks. The fixture sets the network and
 * creates the service before it loads the button, so the first refresh already sees both. Tests
 * then change readiness, reachability or the owner's wish, step simulated time and read the
 * widgets back. A press leaves an open task in the service, which the test completes by hand
 * before stepping a few frames for the outcome to arrive.
 */
#include "game/ui/UIAdButton.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/routine/TaskCompletionSource.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "game/services/Ads.h"

using namespace game;
using engine::NetworkReachability;
using engine::testing::TestWorld;

namespace {

// An ad service whose readiness and answers the test decides.
class ScriptedAds : public Ads {
public:
    bool canShow = true;
    int shows = 0;
    std::string lastPlacement = "(none)";
    // Empty until the first rewarded video is requested, so it may be dereferenced only after a
    // press. The next request replaces the source, and the test then has no handle on the earlier
    // task.
    std::optional<engine::TaskCompletionSource<bool>> pending;

    bool CanShowInterstitial() const override { return canShow; }
    bool CanShowRewardedVideo() const override { return canShow; }
    engine::Task<bool> ShowInterstitial(const std::string&) override { return engine::Task<bool>::FromResult(false); }
    // The task stays open until the test calls SetResult or SetException on pending, which gives
    // it time to look at the button while the video runs.
    engine::Task<bool> ShowRewardedVideo(const std::string& placement) override {
        ++shows;
        lastPlacement = placement;
        pending.emplace();
        return pending->GetTask();
    }
    std::string GetDebugStatus() const override { return "scripted"; }
};

// The badge starts hidden with the text "badge", so a test can tell text the button never wrote
// from text it did.
constexpr const char* ButtonScene = R"({"version": 1, "objects": [
  {"id": "button", "name": "Ad Button", "transform": {"type": "RectTransform"},
   "components": [{"type": "UIImage"}, {"type": "Button"},
                  {"type": "UIAdButton", "fields": {"_errorUI": "badge", "_errorText": "badgeText"}}],
   "children": [{"id": "badge", "name": "Badge", "active": false, "transform": {"type": "RectTransform"},
                 "components": [{"type": "Text", "id": "badgeText", "fields": {"_text": "badge"}}]}]}
]})";

struct AdButtonFixture {
    TestWorld w;
    ScriptedAds* ads = nullptr;
    engine::SceneObject* root = nullptr;
    int shown = 0;
    int errors = 0;

    AdButtonFixture() {
        w.GetWorld().App().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        ads = &w.Create("[ADS]").AddComponent<ScriptedAds>();
        root = engine::SceneLoader::LoadText(ButtonScene, "button.json").at(0);
        // Both callbacks hold this, so the fixture has to stay where it was built; the tests keep
        // it as a local and never copy it.
        Button().SetOnAdShown([this] { ++shown; });
        Button().SetOnAdError([this] { ++errors; });
        w.Step();
    }
    UIAdButton& Button() { return *root->GetComponent<UIAdButton>(); }
    engine::Button& UiButton() { return *root->GetComponent<engine::Button>(); }
    engine::SceneObject& Badge() { return root->GetTransform().Find("Badge")->Owner(); }
    std::string BadgeText() { return Badge().GetComponent<engine::Text>()->GetText(); }
};

}  // namespace

TEST(UIAdButton, InteractableAndBadgeFollowTheWishTheServiceAndTheNetwork) {
    struct Row {
        bool wish;
        bool canShow;
        NetworkReachability network;
        bool interactable;
        bool badge;
        const char* text;  // the badge's text afterwards
    };
    // Rows two and three differ only in the network: with no ad ready, an unreachable network
    // turns "Loading..." into "No internet". A carrier connection counts as online, and with the
    // wish off the badge stays hidden whatever the other two say.
    const Row rows[] = {
        {true, true, NetworkReachability::ReachableViaLocalAreaNetwork, true, false, "badge"},
        {true, false, NetworkReachability::ReachableViaLocalAreaNetwork, false, true, "Loading..."},
        {true, false, NetworkReachability::NotReachable, false, true, "No internet"},
        {true, false, NetworkReachability::ReachableViaCarrierDataNetwork, false, true, "Loading..."},
        {false, false, NetworkReachability::NotReachable, false, false, "badge"},  // hidden, text left alone
        {false, true, NetworkReachability::ReachableViaLocalAreaNetwork, false, false, "badge"},
    };
    for (const Row& r : rows) {
        // A new fixture per row puts the badge text back to "badge", which the rows with untouched
        // text depend on.
        AdButtonFixture f;
        f.ads->canShow = r.canShow;
        f.w.GetWorld().App().reachability = r.network;
        f.Button().SetIsInteractable(r.wish);
        // Longer than the half-second refresh period, so the new service and network values are
        // picked up even where the wish is set to what it already was.
        f.w.StepSeconds(0.6);
        const std::string where =
            std::string("wish ") + (r.wish ? "on" : "off") + ", ad " + (r.canShow ? "ready" : "not ready");
        EXPECT_EQ(f.UiButton().Interactable(), r.interactable) << where;
        EXPECT_EQ(f.Badge().ActiveSelf(), r.badge) << where;
        EXPECT_EQ(f.BadgeText(), r.text) << where;
    }
}

TEST(UIAdButton, RefreshesEveryHalfSecondOfGameTimeAndWhenTheWishChanges) {
    AdButtonFixture f;
    EXPECT_TRUE(f.UiButton().Interactable());  // the enable hook refreshed
    f.ads->canShow = false;
    f.w.GetWorld().App().reachability = NetworkReachability::NotReachable;
    // 0.4 s stays short of the refresh and the further 0.15 s makes 0.55 s, just past it. The
    // change of service and network must go unnoticed until then.
    f.w.StepSeconds(0.4);
    EXPECT_TRUE(f.UiButton().Interactable()) << "not yet half a second";
    f.w.StepSeconds(0.15);
    EXPECT_FALSE(f.UiButton().Interactable());
    EXPECT_EQ(f.BadgeText(), "No internet");

    // The network comes back while the ad is still loading.
    f.w.GetWorld().App().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    f.w.StepSeconds(0.55);
    EXPECT_EQ(f.BadgeText(), "Loading...");

    // A paused game does not refresh; the owner's wish does at once.
    engine::Time::SetTimeScale(0);
    f.ads->canShow = true;
    // At time scale 0 these two seconds add no game time, so the ad that has become ready is not
    // noticed yet.
    f.w.StepSeconds(2);
    EXPECT_FALSE(f.UiButton().Interactable());
    // No step follows either call: the refresh happens inside SetIsInteractable, and the second
    // one reads the readiness that the paused timer missed.
    f.Button().SetIsInteractable(false);
    EXPECT_FALSE(f.Badge().ActiveSelf());
    f.Button().SetIsInteractable(true);
    EXPECT_TRUE(f.UiButton().Interactable());
}

TEST(UIAdButton, AWatchedVideoRewardsAndAFailedOneReportsTheError) {
    AdButtonFixture f;
    // The press reaches the service before it returns, so the count and the placement can be read
    // without stepping a frame.
    f.UiButton().Press();
    EXPECT_EQ(f.ads->shows, 1);
    EXPECT_EQ(f.ads->lastPlacement, "") << "no placement was set";
    EXPECT_FALSE(f.UiButton().Interactable()) << "no second click while the video runs";
    f.w.StepFrames(3);
    // Neither counter ever goes down, so a sum of 0 shows that no callback ran while the task was
    // open.
    EXPECT_EQ(f.shown + f.errors, 0);
    f.ads->pending->SetResult(true);
    f.w.StepFrames(2);
    EXPECT_EQ(f.shown, 1);
    EXPECT_EQ(f.errors, 0);
    EXPECT_TRUE(f.UiButton().Interactable()) << "refreshed after the outcome";

    f.Button().SetPlacement("retry");
    // This second press depends on the refresh after the first outcome having made the button
    // interactable again.
    f.UiButton().Press();
    EXPECT_EQ(f.ads->lastPlacement, "retry");
    f.ads->pending->SetResult(false);
    f.w.StepFrames(2);
    EXPECT_EQ(f.shown, 1);
    EXPECT_EQ(f.errors, 1);

    // A service that fails the task calls neither.
    f.UiButton().Press();
    f.ads->pending->SetException(std::make_exception_ptr(std::runtime_error("ad network down")));
    f.w.StepFrames(2);
    // Both counters keep the 1 they had from the earlier success and failure.
    EXPECT_EQ(f.shown, 1);
    EXPECT_EQ(f.errors, 1);
}
