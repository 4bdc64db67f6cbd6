/*
 * Shows a yes/no popup, turns the player's press into a task of bool, and runs the timed sequence
 * that decides when to ask. The sequence waits, calls Show, then stores the answer in the game's
 * data as the time left until the next request. Show creates _showTask, and Hide or Rate settles
 * and clears it, so it is set only while an answer is pending.
 */
#include "game/ui/UIAppRatingRequestPopup.h"

#include <exception>
#include <limits>

#include <fmt/format.h>

#include "engine/content/BuildSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"
#include "game/camera/GameCamera.h"
#include "game/core/Game.h"
#include "game/services/RemoteConfig.h"
#include "game/ui/GameUI.h"
#include "library/camera/TargetCamera.h"

namespace game {

namespace {

// Waits in game time, so a paused game never asks; ends with the game's object.
engine::Routine AppRatingRequest(engine::Ref<Game> game) {
    co_await engine::Wait::Seconds(Game::AppRatingRequestWait);
    const GameCamera* camera = library::TargetCamera::Instance().GetComponent<GameCamera>();
    while (camera != nullptr && !camera->IsTrackingPlayer()) {
        co_await engine::Wait::Seconds(Game::AppRatingRequestCameraCheck);
        // The rig can disappear during a wait, so HasInstance is asked first. A null camera ends
        // the loop, and the request goes on without one.
        camera = library::TargetCamera::HasInstance() ? library::TargetCamera::Instance().GetComponent<GameCamera>()
                                                      : nullptr;
    }
    UIAppRatingRequestPopup* popup = GameUI::HasInstance() ? GameUI::Instance().AppRatingRequestPopup() : nullptr;
    // Leaving here changes neither the iteration nor the time left.
    if (popup == nullptr || popup->Owner().ActiveSelf()) co_return;
    const engine::Task<bool> answer = popup->Show();
    while (!answer.IsCompleted()) co_await engine::Wait::NextFrame();
    // The waits above may outlast the game, so the reference is resolved again before its data is
    // touched.
    Game* g = game.Get();
    if (g == nullptr || g->Data() == nullptr) co_return;
    GameData& data = *g->Data();
    // A popup that went away without answering (its scene was torn down) counts as a refusal.
    if (answer.IsCompletedSuccessfully() && answer.Result()) {
        // Taking finite time from infinity leaves infinity, so a countdown on this value never
        // runs out.
        data.AppRatingRequestTimeLeft = std::numeric_limits<float>::infinity();
    } else {
        answer.Exception();  // seen: no answer is not a failure worth a log line
        // Raised before the lookup: an iteration of 0 becomes 1, and the delay is the one for 1. A
        // switched-off popup answers false and so lands here too.
        ++data.AppRatingRequestIteration;
        data.AppRatingRequestTimeLeft = Game::AppRatingRequestDelay(data.AppRatingRequestIteration);
    }
}

// The game's core and the remote configuration reach this popup and the camera through these.
const bool Registered = [] {
    Game::SetAppRatingRequestSequence(&AppRatingRequest);
    // The casts in the last two hooks hold only for the component that the first hook returns.
    RemoteConfig::SetRatingPopupHooks({
        []() -> engine::Component* {
            return GameUI::HasInstance() ? GameUI::Instance().AppRatingRequestPopup() : nullptr;
        },
        [](const engine::Component& popup) { return static_cast<const UIAppRatingRequestPopup&>(popup).Enabled(); },
        [](engine::Component& popup, bool enabled) {
            static_cast<UIAppRatingRequestPopup&>(popup).SetEnabled(enabled);
        },
    });
    return true;
}();

}  // namespace

std::string UIAppRatingRequestPopup::StoreURL() const {
    try {
        return engine::BuildSettings::Current().StoreUrl();
    } catch (const std::exception& e) {
        // Caught here so that Rate, which calls this before it settles the task, still gets to its
        // answer.
        engine::Log::Warning(fmt::format("The store address is not known: {}", e.what()), this);
        return {};
    }
}

void UIAppRatingRequestPopup::OnCreate() {
    if (engine::Button* b = _closeButton.Get()) b->OnClick.AddListener(this, &UIAppRatingRequestPopup::Hide);
    if (engine::Button* b = _noButton.Get()) b->OnClick.AddListener(this, &UIAppRatingRequestPopup::Hide);
    if (engine::Button* b = _yesButton.Get())
        b->OnClick.AddListener(this, &UIAppRatingRequestPopup::Rate);
    else
        engine::Log::Warning("The rating popup has no yes button: nobody can agree to rate.", this);
}

engine::Task<bool> UIAppRatingRequestPopup::Show() {
    if (!_enabled) co_return false;
    Owner().SetActive(true);
    if (!_showTask) _showTask.emplace();
    // Hide and Rate destroy _showTask right after settling it, so the task is kept in a local and
    // the member is not touched after the await.
    const engine::Task<bool> answer = _showTask->GetTask();
    co_return co_await answer;
}

void UIAppRatingRequestPopup::Hide() {
    Owner().SetActive(false);
    if (_showTask) {
        _showTask->TrySetResult(false);
        _showTask.reset();
    }
}

void UIAppRatingRequestPopup::Rate() {
    engine::Application::OpenUrl(StoreURL());
    // Settled and cleared before Hide, which then finds nothing pending and only deactivates the
    // object; the other way round the answer would be false.
    if (_showTask) {
        _showTask->TrySetResult(true);
        _showTask.reset();
    }
    Hide();
}

void UIAppRatingRequestPopup::DebugShow() { DebugShowAsync(); }

engine::Task<void> UIAppRatingRequestPopup::DebugShowAsync() {
    const bool result = co_await Show();
    engine::Log::Info(fmt::format("Show() result: {}", result ? "True" : "False"));
}

void UIAppRatingRequestPopup::DeclareFields(engine::Declaration<UIAppRatingRequestPopup>& d) {
    d.Field("_yesButton", &UIAppRatingRequestPopup::_yesButton)
        .Field("_noButton", &UIAppRatingRequestPopup::_noButton)
        .Field("_closeButton", &UIAppRatingRequestPopup::_closeButton)
        .Method("Hide", &UIAppRatingRequestPopup::Hide)
        .Method("Rate", &UIAppRatingRequestPopup::Rate)
        .Method("DebugShow", &UIAppRatingRequestPopup::DebugShow);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIAppRatingRequestPopup);
