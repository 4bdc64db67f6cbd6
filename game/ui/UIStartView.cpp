/*
 * Runs the start view through its states: Show sets it waiting, StartRun turns waiting into
 * running, and OnFrame ends running once the player has steered. The waiting flag lets a single
 * start through per Show, while the running flag makes OnFrame look for steering only after that
 * start. The stored preference decides in StartRun whether the view closes at once or stays up
 * with its hint.
 */
#include "game/ui/UIStartView.h"

#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/widgets/Text.h"
#include "game/core/Game.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/GameUI.h"
#include "game/ui/UISettings.h"

namespace game {

void UIStartView::Show(int32_t levelNumber, Gear::GearSet targetedSet) {
    Owner().SetActive(true);
    _waiting = true;
    _running = false;
    if (engine::Text* text = _levelText.Get()) text->SetText(fmt::format("LEVEL {0}", levelNumber));
    if (engine::Text* text = _setText.Get())
        text->SetText(fmt::format("Collect the {0} set", Gear::GearSetName(targetedSet)));
    // A view's index is compared with the set's numeric value, so the list must follow the order
    // of the GearSet values. A set without a view in the list leaves them all hidden.
    for (std::size_t i = 0; i < _setViews.size(); ++i)
        if (engine::SceneObject* view = _setViews[i].Get())
            view->SetActive(static_cast<int32_t>(i) == static_cast<int32_t>(targetedSet));
    if (engine::SceneObject* panel = _panel.Get()) panel->SetActive(true);
    if (engine::SceneObject* hint = _hint.Get()) hint->SetActive(true);
}

bool UIStartView::HintShown() const {
    const engine::SceneObject* hint = _hint.Get();
    // Asks for the hierarchy, so a hint that is itself active under a hidden view does not count
    // as shown.
    return hint != nullptr && hint->ActiveInHierarchy();
}

void UIStartView::StartRun() {
    // A second touch, or a scene event after the touch, ends here, so OnRunStarted fires once per
    // Show.
    if (!_waiting) return;
    _waiting = false;
    _running = true;
    if (engine::SceneObject* panel = _panel.Get()) panel->SetActive(false);
    // A player who has steered before needs no reminder; the hint never takes touches, so the
    // run steers through it.
    if (engine::Prefs::HasKey(SteeringLearntKey)) Owner().SetActive(false);
    // Comes last, when flags and visibility are settled, so a listener that calls Show again does
    // not have its new state overwritten.
    OnRunStarted.Invoke();
}

void UIStartView::OpenSettings() {
    if (!GameUI::HasInstance()) return;
    // The settings screen opens by its object becoming active; its own OnEnable does the rest.
    if (UISettings* settings = GameUI::Instance().GetComponentInChildren<UISettings>(true))
        settings->Owner().SetActive(true);
}

void UIStartView::OnPointerDown(engine::PointerEventData&) { StartRun(); }

bool UIStartView::PlayerHasSteered() const {
    if (!Game::HasInstance()) return false;
    const PlayerInfo* player = Game::Instance().Player();
    const GameCharacter* character = player != nullptr ? player->GameCharacter() : nullptr;
    const PlayerInput* input = character != nullptr ? character->GetComponent<PlayerInput>() : nullptr;
    // The sign does not matter: with an offset of 0.3, a target at -0.4 counts as steered and one
    // at exactly 0.3 does not. A missing link in the chain above counts as not steered.
    return input != nullptr && std::fabs(input->MoveTarget().x) > SteeredOffset;
}

void UIStartView::OnFrame() {
    // Real time: the level may be paused behind the view, the finger still shows the move.
    _fingerClock = std::fmod(_fingerClock + engine::Time::UnscaledDeltaTime(), FingerPeriod);
    if (engine::RectTransform* finger = _finger.Get()) {
        engine::Vector2 at = finger->AnchoredPosition();
        // With a period of 1.6 s the finger is at +150 after 0.4 s and at -150 after 1.2 s. The
        // clock wraps where the sine is back at zero, so the finger does not jump; its height is
        // kept.
        at.x = FingerSwing * std::sin(2.0f * std::numbers::pi_v<float> * _fingerClock / FingerPeriod);
        finger->SetAnchoredPosition(at);
    }
    if (_running && PlayerHasSteered()) {
        // StartRun tests only whether the key exists, so it is the writing that matters there, not
        // the value.
        engine::Prefs::SetInt(SteeringLearntKey, 1);
        _running = false;
        Owner().SetActive(false);
    }
}

void UIStartView::DeclareFields(engine::Declaration<UIStartView>& d) {
    d.Field("_levelText", &UIStartView::_levelText)
        .Field("_setText", &UIStartView::_setText)
        .Field("_setViews", &UIStartView::_setViews)
        .Field("_panel", &UIStartView::_panel)
        .Field("_hint", &UIStartView::_hint)
        .Field("_finger", &UIStartView::_finger)
        .Method("StartRun", &UIStartView::StartRun)
        .Method("OpenSettings", &UIStartView::OpenSettings);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIStartView);
