#include "game/services/Ads.h"

#include <fmt/format.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/services/Analytics.h"

namespace game {

namespace {
std::string_view ReachabilityName(engine::NetworkReachability reachability) {
    switch (reachability) {
        case engine::NetworkReachability::NotReachable: return "NotReachable";
        case engine::NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
        case engine::NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached only by a value outside the three enumerators; it keeps the function from running
    // off its end without a result.
    return "NotReachable";
}
}  // namespace

// Implementations report the end of a show through this helper, which leaves the event alone while
// nobody listens.
void Ads::OnInterstitialShown(bool result) {
    if (!InterstitialShown.Empty()) InterstitialShown.Invoke(result);
}

void Ads::OnRewardedVideoShown(bool result) {
    if (!RewardedVideoShown.Empty()) RewardedVideoShown.Invoke(result);
}

void Ads::DeclareFields(engine::Declaration<Ads>&) {}

bool DummyAds::CanShowInterstitial() const {
    return engine::Application::InternetReachability() != engine::NetworkReachability::NotReachable;
}

bool DummyAds::CanShowRewardedVideo() const {
    return engine::Application::InternetReachability() != engine::NetworkReachability::NotReachable;
}

engine::Task<bool> DummyAds::ShowInterstitial(const std::string& placement) {
    // No network: no show, and nothing to report.
    if (!CanShowInterstitial()) return engine::Task<bool>::FromResult(false);
    // The start goes first because it carries the placement; the completion call takes no argument
    // and relies on the implementation to remember it.
    Analytics::Instance().AdInterstitialStart(placement);
    engine::Log::Info(fmt::format("{}Fake IS show {}", LogPrefix, placement));
    Analytics::Instance().AdInterstitialCompleted();
    // Listeners run inside this call, before the caller receives the task, so they see the result
    // ahead of the code that awaits it.
    OnInterstitialShown(true);
    return engine::Task<bool>::FromResult(true);
}

engine::Task<bool> DummyAds::ShowRewardedVideo(const std::string& placement) {
    // A refused show returns false without touching analytics, the log or the event, so listeners
    // of RewardedVideoShown hear nothing about it.
    if (!CanShowRewardedVideo()) return engine::Task<bool>::FromResult(false);
    Analytics::Instance().AdRewardedStart(placement);
    engine::Log::Info(fmt::format("{}Fake RV show {}", LogPrefix, placement));
    Analytics::Instance().AdRewardedCompleted();
    OnRewardedVideoShown(true);
    return engine::Task<bool>::FromResult(true);
}

std::string DummyAds::GetDebugStatus() const {
    // Only the reachability is looked up on each call; the other three values are fixed text.
    return fmt::format("Internet reachability: {}\nInitialized: {}\nInterstitial ready: {}\nRewarded Video ready: {}",
                       ReachabilityName(engine::Application::InternetReachability()), "True", "True", "True");
}

void DummyAds::DeclareFields(engine::Declaration<DummyAds>& d) { d.Base<Ads>(); }

}  // namespace game

GR_REGISTER_COMPONENT(game::Ads);
GR_REGISTER_COMPONENT(game::DummyAds);
