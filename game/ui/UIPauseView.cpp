/*
 * Passes the pause view's actions on to the game UI, and does nothing there when no game UI
 * exists. Restart goes through Resume first, then hands over to the installed callback or loads a
 * scene itself.
 */
#include "game/ui/UIPauseView.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UISettings.h"

namespace game {

void UIPauseView::Resume() {
    // TogglePause works both ways, so without this check a restart from a running level would
    // pause it.
    if (GameUI::HasInstance() && GameUI::Instance().IsTimePaused()) GameUI::Instance().TogglePause();
}

void UIPauseView::Restart() {
    Resume();
    // Calling an empty std::function would throw.
    if (_onRestart)
        _onRestart();
    else
        engine::World::Current().LoadScene(UIEndScreen::RestartSceneIndex);
}

void UIPauseView::OpenSettings() {
    if (!GameUI::HasInstance()) return;
    if (UISettings* settings = GameUI::Instance().GetComponentInChildren<UISettings>(true))
        settings->Owner().SetActive(true);
}

void UIPauseView::DeclareFields(engine::Declaration<UIPauseView>& d) {
    d.Method("Resume", &UIPauseView::Resume)
        .Method("Restart", &UIPauseView::Restart)
        .Method("OpenSettings", &UIPauseView::OpenSettings);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIPauseView);
