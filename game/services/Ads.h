#pragma once

#include <string>
#include <string_view>

#include "engine/core/Event.h"
#include "engine/routine/Task.h"
#include "library/core/Singleton.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// Advertising, answered by whatever implementation the [ADS] template carries. Game code asks
// whether an ad can be shown and shows it; the answer is a task, and implementations raise the
// matching event when a show ends (OnInterstitialShown / OnRewardedVideoShown).
class Ads : public library::Singleton<Ads> {
public:
    static constexpr library::SingletonOptions Options{"ADS", true};
    static constexpr std::string_view LogPrefix = "ADS \u25BA ";

    bool UseDontDestroyOnLoad() const override { return true; }

    virtual bool CanShowInterstitial() const = 0;
    virtual bool CanShowRewardedVideo() const = 0;
    // True when the interstitial was shown to the end.
    virtual engine::Task<bool> ShowInterstitial(const std::string& placement) = 0;
    // True when the video was watched and the reward is due.
    virtual engine::Task<bool> ShowRewardedVideo(const std::string& placement) = 0;
    // Several lines for test screens.
    virtual std::string GetDebugStatus() const = 0;

    engine::Event<bool> InterstitialShown;
    engine::Event<bool> RewardedVideoShown;

    static void DeclareFields(engine::Declaration<Ads>& d);

protected:
    Ads() = default;
    void OnInterstitialShown(bool result);
    void OnRewardedVideoShown(bool result);
};

// Shows nothing: every show "succeeds" at once while the internet is reachable, reports the
// start and the completion to analytics and writes what it would do to the log.
class DummyAds : public Ads {
public:
    bool CanShowInterstitial() const override;
    bool CanShowRewardedVideo() const override;
    engine::Task<bool> ShowInterstitial(const std::string& placement) override;
    engine::Task<bool> ShowRewardedVideo(const std::string& placement) override;
    std::string GetDebugStatus() const override;

    static void DeclareFields(engine::Declaration<DummyAds>& d);
};

}  // namespace game
