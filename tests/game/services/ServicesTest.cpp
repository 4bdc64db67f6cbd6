#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/content/AssetDirectory.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SocialSdk.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "game/services/Ads.h"
#include "game/services/AdsTest.h"
#include "game/services/Backend.h"
#include "game/services/VibrationHaptic.h"

using namespace game;
using engine::NetworkReachability;
using engine::testing::TestWorld;

// With a connection, each show logs its start, the show and its completion in that order, raises
// its event once with true, and hands back a task that is already finished. No frame has to be
// stepped before reading Result().
TEST(DummyAds, AShowReportsStartAndCompletionAroundItsLogAndIsDoneOnReturn) {
    TestWorld w;
    w.GetWorld().App().reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
    Ads& ads = Ads::Instance();
    std::vector<bool> rewarded, interstitial;
    ads.RewardedVideoShown.AddListener([&](bool r) { rewarded.push_back(r); });
    ads.InterstitialShown.AddListener([&](bool r) { interstitial.push_back(r); });
    // Creating the service may log as well, so the log is emptied to let the exact list below hold
    // only the two shows.
    w.ClearLogs();

    const engine::Task<bool> rv = ads.ShowRewardedVideo("x");
    ASSERT_TRUE(rv.IsCompleted());
    EXPECT_TRUE(rv.Result());
    EXPECT_EQ(rewarded, std::vector<bool>{true});
    const engine::Task<bool> is = ads.ShowInterstitial("y");
    EXPECT_TRUE(is.IsCompleted() && is.Result());
    EXPECT_EQ(interstitial, std::vector<bool>{true});
    EXPECT_EQ(w.Messages(),
              (std::vector<std::string>{"ANALYTICS \u25BA Fake AdRewardedStart(x)", "ADS \u25BA Fake RV show x",
                                        "ANALYTICS \u25BA Fake AdRewardedCompleted(x)",
                                        "ANALYTICS \u25BA Fake AdInterstitialStart(y)", "ADS \u25BA Fake IS show y",
                                        "ANALYTICS \u25BA Fake AdInterstitialCompleted(y)"}));
    EXPECT_EQ(ads.GetDebugStatus(),
              "Internet reachability: ReachableViaCarrierDataNetwork\nInitialized: True\nInterstitial ready: True\n"
              "Rewarded Video ready: True");

    // Offline: false at once, and nothing logged, reported or raised.
    w.GetWorld().App().reachability = NetworkReachability::NotReachable;
    w.ClearLogs();
    // Reachability is read again on each call, so the existing instance notices the lost
    // connection without being recreated.
    EXPECT_FALSE(ads.CanShowRewardedVideo());
    EXPECT_FALSE(ads.ShowRewardedVideo("x").Result());
    EXPECT_FALSE(ads.ShowInterstitial("x").Result());
    EXPECT_TRUE(w.Logs().empty());
    // The sizes are still 1 from the online shows, so an offline attempt does not even raise the
    // event with false.
    EXPECT_EQ(rewarded.size(), 1u);
    EXPECT_EQ(interstitial.size(), 1u);
}

// The panel does not follow the ads' state by itself: its buttons start disabled even though a
// network is reachable, and both their state and the status text change when Refresh is pressed.
TEST(AdsTestPanel, TheSceneOpensAndItsButtonsWorkAfterARefresh) {
    TestWorld w;
    w.GetWorld().App().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    engine::SceneLoader::LoadForPlay(engine::AssetDirectory::File("scenes/AdsTest.json"));
    w.Step();
    engine::SceneObject* rewarded = w.GetWorld().FindObject("Rewarded Video Button");
    engine::SceneObject* interstitial = w.GetWorld().FindObject("Interstitial Button");
    engine::SceneObject* refresh = w.GetWorld().FindObject("Refresh Button");
    engine::SceneObject* status = w.GetWorld().FindObject("Status");
    // Stops here if the scene file lacks one of these names, because the lines below dereference
    // all four pointers.
    ASSERT_TRUE(rewarded && interstitial && refresh && status);
    EXPECT_FALSE(rewarded->GetComponent<engine::Button>()->Interactable());
    EXPECT_FALSE(interstitial->GetComponent<engine::Button>()->Interactable());

    refresh->GetComponent<engine::Button>()->Press();
    EXPECT_TRUE(rewarded->GetComponent<engine::Button>()->Interactable());
    EXPECT_TRUE(interstitial->GetComponent<engine::Button>()->Interactable());
    EXPECT_EQ(status->GetComponent<engine::Text>()->GetText(), Ads::Instance().GetDebugStatus());
    rewarded->GetComponent<engine::Button>()->Press();
    interstitial->GetComponent<engine::Button>()->Press();
    // The panel's result messages are looked for only after two frames, which gives the handlers
    // time to finish.
    w.StepFrames(2);
    EXPECT_EQ(w.CountLogs("RewardedVideo shown correctly"), 1u);
    EXPECT_EQ(w.CountLogs("Interstitial shown correctly"), 1u);
    // Every press asked for the panel's haptic pattern.
    EXPECT_EQ(engine::Haptics::Current().Requests().size(), 3u);

    // Changing the reachability is not enough on its own; the press on the next line is what makes
    // the panel read it.
    w.GetWorld().App().reachability = NetworkReachability::NotReachable;
    refresh->GetComponent<engine::Button>()->Press();
    EXPECT_FALSE(rewarded->GetComponent<engine::Button>()->Interactable());
    EXPECT_NE(status->GetComponent<engine::Text>()->GetText().find("NotReachable"), std::string::npos);
    // The scene's backend started the social SDK.
    EXPECT_EQ(w.CountLogs("FACEBOOK \u25BA Initialization success"), 1u);
}

// Creating the backend requests initialisation once, and the answer arrives in a later frame. Only
// a success activates the SDK; a failure leaves one error in the log and no activation.
TEST(Backend, TheSdkStartsOnceAndAFailureIsOnlyLogged) {
    for (const bool succeeds : {true, false}) {
        TestWorld w;
        // This must come before Instance(), which sends the request whose outcome is being chosen.
        engine::SocialSdk::Current().SetInitSucceeds(succeeds);
        Backend::Instance();
        EXPECT_EQ(w.CountLogs("FACEBOOK \u25BA Initializing..."), 1u);
        EXPECT_EQ(w.CountLogs("FACEBOOK \u25BA Initialization success"), 0u) << "the SDK answers later";
        w.StepFrames(3);
        EXPECT_EQ(w.CountLogs("FACEBOOK \u25BA Initialization success"), succeeds ? 1u : 0u);
        EXPECT_EQ(w.CountLogs("FACEBOOK \u25BA Initialization fail"), succeeds ? 0u : 1u);
        EXPECT_EQ(w.CountLogs(engine::LogType::Error), succeeds ? 0u : 1u);
        EXPECT_EQ(engine::SocialSdk::Current().Activations(), succeeds ? 1 : 0);
        EXPECT_EQ(engine::SocialSdk::Current().InitRequests(), 1);
    }
    // Already initialised: the completion runs at once.
    TestWorld w;
    // The SDK is initialised directly, with an empty callback, so none of the backend's own
    // messages come from this step.
    engine::SocialSdk::Current().Init({});
    w.StepFrames(2);
    Backend::InitializeFacebook();
    // No frame is stepped after InitializeFacebook(), so the single success line must have been
    // written within the call.
    EXPECT_EQ(w.CountLogs("FACEBOOK \u25BA Initialization success"), 1u);
}

// The overload taking a bool suits a toggle's change event: false requests nothing and true plays
// the pattern. The overload without arguments plays it unconditionally, so three calls leave two
// requests. The pattern comes from the _type field, given by name in the scene text.
TEST(VibrationHaptic, PlaysItsPatternAndTheToggleFormOnlyWhenOn) {
    TestWorld w;
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Toggle",
        "components": [{"type": "VibrationHaptic", "fields": {"_type": "HeavyImpact"}}]}]})",
                                  "haptic.json");
    VibrationHaptic* haptic = w.GetWorld().FindObject("Toggle")->GetComponent<VibrationHaptic>();
    haptic->Haptic(false);
    EXPECT_TRUE(engine::Haptics::Current().Requests().empty());
    haptic->Haptic(true);
    haptic->Haptic();
    // An assertion rather than an expectation, because the next line indexes the first request.
    ASSERT_EQ(engine::Haptics::Current().Requests().size(), 2u);
    EXPECT_EQ(engine::Haptics::Current().Requests()[0].type, engine::HapticType::HeavyImpact);
}
