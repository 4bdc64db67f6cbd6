#include "game/ui/UIEndScreen.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"
#include "game/camera/GameCamera.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

void UIEndScreen::Restart() { engine::World::Current().LoadScene(RestartSceneIndex); }

void UIEndScreen::OnCreate() {
    if (engine::Button* button = _restartButton.Get())
        button->OnClick.AddListener(this, &UIEndScreen::Restart);
    else
        engine::Log::Warning("UIEndScreen has no restart button: the level cannot be restarted from it.", this);
}

void UIEndScreen::OnEnable() {
    const PlayerInfo* player = Game::Instance().Player();
    const bool won = player != nullptr && player->IsGodMode();
    if (engine::SceneObject* complete = _uiComplete.Get()) complete->SetActive(won);
    if (engine::SceneObject* failed = _uiFailed.Get()) failed->SetActive(!won);
    // A won level is the moment a player is most willing to rate. The request waits for the camera
    // to be back on the player, so the camera turns back to the winner first.
    if (won) {
        if (GameCamera::HasInstance()) GameCamera::Instance().ResetPlayerTracking(RatingCameraReturn);
        Game::Instance().TryShowAppRatingRequest();
    }
}

void UIEndScreen::DeclareFields(engine::Declaration<UIEndScreen>& d) {
    d.Field("_uiComplete", &UIEndScreen::_uiComplete)
        .Field("_uiFailed", &UIEndScreen::_uiFailed)
        .Field("_restartButton", &UIEndScreen::_restartButton)
        .Method("Restart", &UIEndScreen::Restart);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIEndScreen);
