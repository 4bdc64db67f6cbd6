/*
 * Makes a one-way request out of a toggle: TogglePause is called only while time runs, so a second
 * press cannot resume the level.
 */
#include "game/ui/UIPauseButton.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/ui/GameUI.h"

namespace game {

void UIPauseButton::Pause() {
    if (GameUI::HasInstance() && !GameUI::Instance().IsTimePaused()) GameUI::Instance().TogglePause();
}

void UIPauseButton::DeclareFields(engine::Declaration<UIPauseButton>& d) { d.Method("Pause", &UIPauseButton::Pause); }

}  // namespace game

GR_REGISTER_COMPONENT(game::UIPauseButton);
