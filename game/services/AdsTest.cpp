/*
 * Wires a small panel of buttons to the Ads singleton. OnStart attaches the listeners and disables
 * the two show buttons, Refresh asks the service which of them may be used, and a click starts a
 * coroutine that awaits the show and logs its outcome. Availability is read only in Refresh, so
 * the buttons keep their last state until it runs again.
 */
#include "game/services/AdsTest.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "game/services/Ads.h"

namespace game {

void AdsTest::OnStart() {
    // Each widget is optional: an unset reference skips its wiring here and its update in Refresh.
    if (engine::Button* b = _rewardedVideoButton.Get()) {
        b->OnClick.AddListener(this, &AdsTest::ShowRewardedVideo);
        b->SetInteractable(false);
    }
    if (engine::Button* b = _interstitialButton.Get()) {
        b->OnClick.AddListener(this, &AdsTest::ShowInterstitial);
        b->SetInteractable(false);
    }
    if (engine::Button* b = _refreshButton.Get()) b->OnClick.AddListener(this, &AdsTest::Refresh);
}

// The click listeners return nothing, so these wrappers start the coroutine and drop its task; the
// outcome reaches only the log.
void AdsTest::ShowRewardedVideo() { ShowRewardedVideoAsync(); }
void AdsTest::ShowInterstitial() { ShowInterstitialAsync(); }

// Static on purpose of lifetime: the coroutine holds no pointer to the panel, so it can resume
// after the panel has gone.
engine::Task<void> AdsTest::ShowRewardedVideoAsync() {
    const bool shown = co_await Ads::Instance().ShowRewardedVideo("");
    // False covers a show that never began as well; DummyAds without a network ends up here as
    // "with errors".
    engine::Log::Info(fmt::format("RewardedVideo shown {}", shown ? "correctly" : "with errors"));
}

engine::Task<void> AdsTest::ShowInterstitialAsync() {
    const bool shown = co_await Ads::Instance().ShowInterstitial("");
    engine::Log::Info(fmt::format("Interstitial shown {}", shown ? "correctly" : "with errors"));
}

void AdsTest::Refresh() {
    Ads& ads = Ads::Instance();
    if (engine::Button* b = _rewardedVideoButton.Get()) b->SetInteractable(ads.CanShowRewardedVideo());
    if (engine::Button* b = _interstitialButton.Get()) b->SetInteractable(ads.CanShowInterstitial());
    if (engine::Text* text = _statusText.Get()) {
        std::string status = ads.GetDebugStatus();
        // An unchanged status leaves the widget untouched; otherwise the string is moved, as
        // nothing reads it afterwards.
        if (text->GetText() != status) text->SetText(std::move(status));
    }
}

void AdsTest::DeclareFields(engine::Declaration<AdsTest>& d) {
    d.Field("_rewardedVideoButton", &AdsTest::_rewardedVideoButton)
        .Field("_interstitialButton", &AdsTest::_interstitialButton)
        .Field("_refreshButton", &AdsTest::_refreshButton)
        .Field("_statusText", &AdsTest::_statusText)
        .Method("ShowRewardedVideo", &AdsTest::ShowRewardedVideo)
        .Method("ShowInterstitial", &AdsTest::ShowInterstitial)
        .Method("Refresh", &AdsTest::Refresh);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::AdsTest);
