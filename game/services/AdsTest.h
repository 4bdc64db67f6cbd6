#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Task.h"

namespace engine {
class Button;
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A developer's panel for the ad service: show a rewarded video, show an interstitial, and
// refresh, which makes the show buttons usable as far as the service allows and shows its status.
// The show buttons start unusable: refresh first.
class AdsTest : public engine::Component {
public:
    void ShowRewardedVideo();
    void ShowInterstitial();
    void Refresh();

    void OnStart() override;

    static void DeclareFields(engine::Declaration<AdsTest>& d);

private:
    static engine::Task<void> ShowRewardedVideoAsync();
    static engine::Task<void> ShowInterstitialAsync();

    engine::Ref<engine::Button> _rewardedVideoButton;
    engine::Ref<engine::Button> _interstitialButton;
    engine::Ref<engine::Button> _refreshButton;
    engine::Ref<engine::Text> _statusText;
};

}  // namespace game
