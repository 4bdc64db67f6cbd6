#pragma once

#include "engine/core/Ref.h"
#include "library/core/Singleton.h"

namespace engine {
class Canvas;
class CanvasGroup;
class SceneObject;
template <class T>
class Declaration;
}  // namespace engine

namespace library {
class AudioSourcePlus;
}

namespace game {

class UIAppRatingRequestPopup;
class UIEndScreen;
class UIFade;
class UIFinisherTap;
class UIPlayerInput;

// The root of the game's screen-space UI: the way to the screens and widgets other code reaches
// (the fade, touch steering, the rating popup, the finisher meter, the end screen), and the three
// switches gameplay and screens flip: the game clock, the HUD and the player's steering. It fades
// the scene in when it starts. Expected in the scene; made bare on a new object otherwise.
class GameUI : public library::Singleton<GameUI> {
public:
    // A time scale under this counts as paused.
    static constexpr float PausedTimeScale = 0.001f;
    static constexpr float OpeningFadeDuration = 0.5f;

    UIFade* Fade() const;
    UIPlayerInput* PlayerInput() const;
    UIAppRatingRequestPopup* AppRatingRequestPopup() const;
    // Shown and hidden by activating their objects.
    UIFinisherTap* FinisherTap() const;
    // The UI's sounds, from the component beside this one (none when the scene gives none).
    library::AudioSourcePlus* AudioSourcePlus() const;
    UIEndScreen* EndScreen() const;

    // Pausing stops the game clock (time scale 0) and takes the steering's object away; resuming
    // restores the time scale from before the pause.
    bool IsTimePaused() const;
    void SetIsTimePaused(bool value);
    // The player's pause key: pauses or resumes the clock and shows the UI's "Paused" panel (a
    // child of that name, when the UI has one) while paused.
    void TogglePause();
    // The phone's back key: pauses a running level and, on the pause view, resumes it. Where the
    // level is not running (its start view, its end) it does nothing.
    void Back();
    // Hiding deactivates the HUD and disables steering; showing brings both back. The HUD reads as
    // hidden while its object is inactive or its group fully transparent.
    bool IsHUDHidden() const;
    void SetIsHUDHidden(bool value);
    // Steering can be turned on only while the HUD shows.
    bool ControlEnabled() const;
    void SetControlEnabled(bool value);

    void OnAwake() override;

    static void DeclareFields(engine::Declaration<GameUI>& d);

private:
    engine::Ref<engine::Canvas> _screenspaceCanvas;
    engine::Ref<UIFade> _fade;
    engine::Ref<UIPlayerInput> _playerInput;
    engine::Ref<engine::CanvasGroup> _hudCanvasGroup;
    engine::Ref<UIAppRatingRequestPopup> _appRatingRequestPopup;
    engine::Ref<UIFinisherTap> _finisherTap;
    engine::Ref<UIEndScreen> _endScreen;
    engine::Ref<library::AudioSourcePlus> _audioSourcePlus;  // taken at set-up

    float _originalTimeScale = 1.0f;
};

}  // namespace game
