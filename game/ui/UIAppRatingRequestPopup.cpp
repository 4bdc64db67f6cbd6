#include "game/ui/UIAppRatingRequestPopup.h"

#include <exception>

#include <fmt/format.h>

#include "engine/content/BuildSettings.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"

namespace game {

std::string UIAppRatingRequestPopup::StoreURL() const {
    try {
        return engine::BuildSettings::Current().StoreUrl();
    } catch (const std::exception& e) {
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
