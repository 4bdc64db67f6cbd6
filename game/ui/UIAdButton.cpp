/*
 * Keeps a button in step with whether a rewarded video can be shown, and runs the video on a
 * click. Refresh does the matching and is reached from enabling, from the timer, from a changed
 * wish of the owner and after a video. ShowAd waits for the ad service and then calls one of the
 * owner's two callbacks.
 */
#include "game/ui/UIAdButton.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "game/services/Ads.h"

namespace game {

void UIAdButton::TryInitialize() {
    // Refresh comes through here every time; the guard keeps the click listener from being added
    // twice and the warning from being repeated.
    if (_isInitialized) return;
    _button = Owner().GetComponent<engine::Button>();
    if (engine::Button* button = _button.Get())
        button->OnClick.AddListener(this, &UIAdButton::OnClick);
    else
        engine::Log::Warning("UIAdButton needs a Button on its object.", this);
    _isInitialized = true;
}

void UIAdButton::Refresh() {
    TryInitialize();
    // Every refresh restarts the interval, whatever caused it.
    _lastRefresh = engine::Time::GameTime();
    const bool available = Ads::Instance().CanShowRewardedVideo();
    if (engine::Button* button = _button.Get()) button->SetInteractable(_isInteractable && available);
    // The badge explains a missing ad only; a button the owner has switched off shows no error.
    const bool showError = !available && _isInteractable;
    if (engine::SceneObject* badge = _errorUI.Get()) badge->SetActive(showError);
    if (showError) {
        if (engine::Text* text = _errorText.Get())
            text->SetText(engine::Application::InternetReachability() != engine::NetworkReachability::NotReachable
                              ? LoadingText
                              : NoInternetText);
    }
}

void UIAdButton::SetIsInteractable(bool value) {
    if (value == _isInteractable) return;
    _isInteractable = value;
    // An inactive object needs no refresh now, as OnEnable does one when it comes back.
    if (Owner().ActiveSelf()) Refresh();
}

void UIAdButton::OnEnable() { Refresh(); }

void UIAdButton::OnFrame() {
    if (engine::Time::GameTime() - _lastRefresh >= RefreshInterval) Refresh();
}

void UIAdButton::OnClick() { ShowAd(); }

engine::Task<void> UIAdButton::ShowAd() {
    // Disabled at once on a click; the next Refresh decides anew from the owner's wish and the ad
    // service.
    if (engine::Button* button = _button.Get()) button->SetInteractable(false);
    // The button may be gone when the answer comes (its screen closed): only a live one goes on.
    const engine::Ref<UIAdButton> self(this);
    const bool shown = co_await Ads::Instance().ShowRewardedVideo(_placement);
    UIAdButton* live = self.Get();
    if (live == nullptr) co_return;
    if (shown) {
        if (live->_onAdShown) live->_onAdShown();
    } else if (live->_onAdError) {
        live->_onAdError();
    }
    // Resolved a second time because the callback itself may have removed the button, for example
    // by loading another scene.
    if (UIAdButton* still = self.Get()) still->Refresh();
}

void UIAdButton::DeclareFields(engine::Declaration<UIAdButton>& d) {
    d.Field("_errorUI", &UIAdButton::_errorUI).Field("_errorText", &UIAdButton::_errorText);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIAdButton);
