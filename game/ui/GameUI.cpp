/*
 * Gives other code one place to reach the UI's parts and to switch the clock, the HUD and
 * steering. The editor-set parts are references looked up at each use, and a switch skips a part
 * that is not there. Steering is held back in two separate ways: pausing deactivates its object,
 * while hiding the HUD and SetControlEnabled change its enabled flag. The clock has no flag of its
 * own here; the paused state is read from the engine's time scale.
 */
#include "game/ui/GameUI.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routines.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/UIAppRatingRequestPopup.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIFade.h"
#include "game/ui/UIFinisherTap.h"
#include "game/ui/UIPlayerInput.h"
#include "library/effects/AudioSourcePlus.h"

namespace game {

namespace {

// Covered for the first frame, so the scene's first picture never flashes, then faded open.
engine::Routine OpeningFade(engine::Ref<UIFade> fade) {
    if (UIFade* f = fade.Get()) f->SetAlpha(1.0f);
    co_await engine::Wait::NextFrame();
    // The reference is resolved again because the fade may have gone during the frame's wait.
    if (UIFade* f = fade.Get()) f->To(false, GameUI::OpeningFadeDuration);
}

}  // namespace

void GameUI::OnAwake() {
    if (engine::Canvas* canvas = _screenspaceCanvas.Get())
        canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
    else
        engine::Log::Warning("GameUI has no screen-space canvas.", this);
    // There is no editor that keeps the scene's own overlay: every run is a player run.
    engine::Routines::Run(OpeningFade(_fade), engine::Segment::Frame);
    // Looked up once, so AudioSourcePlus() gives nothing before this has run.
    _audioSourcePlus = GetComponent<library::AudioSourcePlus>();
}

UIFade* GameUI::Fade() const { return _fade.Get(); }
UIPlayerInput* GameUI::PlayerInput() const { return _playerInput.Get(); }
UIFinisherTap* GameUI::FinisherTap() const { return _finisherTap.Get(); }
UIEndScreen* GameUI::EndScreen() const { return _endScreen.Get(); }
UIAppRatingRequestPopup* GameUI::AppRatingRequestPopup() const { return _appRatingRequestPopup.Get(); }
library::AudioSourcePlus* GameUI::AudioSourcePlus() const { return _audioSourcePlus.Get(); }

bool GameUI::IsTimePaused() const { return engine::Time::TimeScale() < PausedTimeScale; }

void GameUI::SetIsTimePaused(bool value) {
    // Without this return a second pause would save the stopped clock as the scale to restore.
    // Pausing at 0.5 saves 0.5 and sets 0; pausing again would save 0, and resuming would then
    // leave the game stopped.
    if (IsTimePaused() == value) return;
    if (value) {
        _originalTimeScale = engine::Time::TimeScale();
        engine::Time::SetTimeScale(0.0f);
    } else {
        engine::Time::SetTimeScale(_originalTimeScale);
    }
    // Only the object's active state changes, so a steering flag turned off before the pause is
    // still off after it.
    if (UIPlayerInput* input = _playerInput.Get()) input->Owner().SetActive(!value);
}

void GameUI::TogglePause() {
    SetIsTimePaused(!IsTimePaused());
    // The panel follows the state reached, not the one asked for. Code that calls SetIsTimePaused
    // directly does not touch the panel.
    if (engine::Transform* panel = GetTransform().Find("Paused")) panel->Owner().SetActive(IsTimePaused());
}

void GameUI::Back() {
    // A paused game can be resumed even when the HUD is hidden; a hidden HUD only keeps this key
    // from starting a pause.
    if (IsTimePaused() || !IsHUDHidden()) TogglePause();
}

bool GameUI::IsHUDHidden() const {
    const engine::CanvasGroup* hud = _hudCanvasGroup.Get();
    // Without a HUD group nothing counts as hidden, so Back can still pause and steering can still
    // be turned on.
    if (hud == nullptr) return false;
    // Hiding deactivates the HUD's object and leaves its alpha alone: read both, so that what was
    // hidden reads as hidden (a group faded to nothing is hidden too).
    return !hud->Owner().ActiveSelf() || hud->Alpha() <= 0.0f;
}

void GameUI::SetIsHUDHidden(bool value) {
    if (engine::CanvasGroup* hud = _hudCanvasGroup.Get()) hud->Owner().SetActive(!value);
    // Showing the HUD enables steering even if SetControlEnabled(false) was called earlier, so a
    // caller that wants it off must say so again afterwards.
    if (UIPlayerInput* input = _playerInput.Get()) input->SetEnabled(!value);
}

bool GameUI::ControlEnabled() const {
    const UIPlayerInput* input = _playerInput.Get();
    return input != nullptr && input->Enabled();
}

void GameUI::SetControlEnabled(bool value) {
    // Asking for steering while the HUD is hidden turns it off, and the request is not remembered.
    if (UIPlayerInput* input = _playerInput.Get()) input->SetEnabled(value && !IsHUDHidden());
}

void GameUI::DeclareFields(engine::Declaration<GameUI>& d) {
    d.Field("_screenspaceCanvas", &GameUI::_screenspaceCanvas)
        .Field("_fade", &GameUI::_fade)
        .Field("_playerInput", &GameUI::_playerInput)
        .Field("_hudCanvasGroup", &GameUI::_hudCanvasGroup)
        .Field("_appRatingRequestPopup", &GameUI::_appRatingRequestPopup)
        .Field("_finisherTap", &GameUI::_finisherTap)
        .Field("_endScreen", &GameUI::_endScreen)
        .Method("TogglePause", &GameUI::TogglePause);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::GameUI);
