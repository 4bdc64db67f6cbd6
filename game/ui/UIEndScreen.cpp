/*
 * Picks the won or failed view each time the screen is enabled, from whether the player is in god
 * mode at that moment. A loss is explained by FailureReason, which works it out from the worn gear
 * and the bonus count; a win leads on to the rating request. The buttons are wired once, in
 * OnCreate, to Restart and Next, which call the installed function or else load a scene.
 */
#include "game/ui/UIEndScreen.h"

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "game/camera/GameCamera.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

void UIEndScreen::Restart() {
    // Looked up at the press, so the function may be installed or replaced after OnCreate.
    if (_onRestart)
        _onRestart();
    else
        engine::World::Current().LoadScene(RestartSceneIndex);
}

void UIEndScreen::Next() {
    if (_onNext)
        _onNext();
    else
        engine::World::Current().LoadScene(RestartSceneIndex);
}

// The causes are tested in a fixed order, and the first that applies is told: wrong pieces, then
// bonuses, then an incomplete set.
std::string UIEndScreen::FailureReason(const PlayerInfo& player) {
    int32_t wrong = 0;
    std::vector<Gear::SlotType> rightSlots;
    for (const PlayerInfo::WornGear& worn : player.Gears()) {
        // Wrong pieces count one by one, right ones once per slot: one piece of another set and
        // four of the targeted set in three slots give wrong = 1 and three right slots.
        if (worn.set != player.TargetedSet())
            ++wrong;
        else if (std::find(rightSlots.begin(), rightSlots.end(), worn.slot) == rightSlots.end())
            rightSlots.push_back(worn.slot);
    }
    const std::string_view set = Gear::GearSetName(player.TargetedSet());
    if (wrong >= PlayerInfo::WrongGearLimit) return fmt::format("Three wrong pieces!\nOnly the {0} set counts.", set);
    if (player.BonusCount() < PlayerInfo::BonusNeededForGodMod)
        return fmt::format("Not enough bonuses for the fight:\n{0} of {1}.", player.BonusCount(),
                           PlayerInfo::BonusNeededForGodMod);
    return fmt::format("The {0} set was not complete:\n{1} of {2} pieces.", set, rightSlots.size(),
                       Gear::SlotTypeCount);
}

void UIEndScreen::OnCreate() {
    if (engine::Button* button = _restartButton.Get())
        button->OnClick.AddListener(this, &UIEndScreen::Restart);
    else
        engine::Log::Warning("UIEndScreen has no restart button: the level cannot be restarted from it.", this);
    if (engine::Button* button = _nextButton.Get()) button->OnClick.AddListener(this, &UIEndScreen::Next);
}

void UIEndScreen::OnEnable() {
    const PlayerInfo* player = Game::Instance().Player();
    // Without a player the failed view is shown and its reason text is left untouched.
    const bool won = player != nullptr && player->IsGodMode();
    if (engine::SceneObject* complete = _uiComplete.Get()) complete->SetActive(won);
    if (engine::SceneObject* failed = _uiFailed.Get()) failed->SetActive(!won);
    if (engine::Text* reason = _failedReason.Get(); reason != nullptr && player != nullptr && !won)
        reason->SetText(FailureReason(*player));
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
        .Field("_nextButton", &UIEndScreen::_nextButton)
        .Field("_failedReason", &UIEndScreen::_failedReason)
        .Method("Restart", &UIEndScreen::Restart)
        .Method("Next", &UIEndScreen::Next);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIEndScreen);
