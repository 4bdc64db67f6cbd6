/*
 * Offers a retry that keeps collected gear, and carries that gear into the next run. On enabling,
 * the targeted pieces the player wears decide whether the offer shows and the ad button is set up.
 * A shown video leads to Retry, which gives the pieces to KeptGear before loading the scene.
 * KeptGear stays through the load and checks each frame until a new game has a player to put them
 * on.
 */
#include "game/ui/UIAdRetry.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/core/Game.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/services/Analytics.h"
#include "game/ui/UIAdButton.h"
#include "game/ui/UIEndScreen.h"

namespace game {

namespace {
std::vector<engine::Ref<Gear>> TargetedPiecesWorn() {
    std::vector<engine::Ref<Gear>> pieces;
    const PlayerInfo* player = Game::HasInstance() ? Game::Instance().Player() : nullptr;
    // No game or no player gives an empty list, which the caller takes as nothing to offer.
    if (player == nullptr) return pieces;
    for (const PlayerInfo::WornGear& worn : player->Gears())
        if (worn.set == player->TargetedSet() && worn.gear) pieces.push_back(worn.gear);
    return pieces;
}
}  // namespace

void UIAdRetry::OnEnable() {
    const bool offered = !TargetedPiecesWorn().empty();
    if (engine::SceneObject* offer = _offer.Get()) offer->SetActive(offered);
    UIAdButton* button = _adButton.Get();
    if (!offered || button == nullptr) return;
    button->SetPlacement(std::string(Placement));
    // The callback is stored in another component, so it holds a reference it can check rather
    // than a bare this.
    button->SetOnAdShown([self = engine::Ref<UIAdRetry>(this)] {
        if (UIAdRetry* live = self.Get()) live->Retry();
    });
    Analytics::Instance().AdRewardedSuggested(std::string(Placement));
}

void UIAdRetry::Retry() {
    // Collected afresh and before the load, while the old level's player can still be asked.
    KeptGear::Instance().Keep(TargetedPiecesWorn());
    engine::World::Current().LoadScene(UIEndScreen::RestartSceneIndex);
}

void UIAdRetry::DeclareFields(engine::Declaration<UIAdRetry>& d) {
    d.Field("_adButton", &UIAdRetry::_adButton).Field("_offer", &UIAdRetry::_offer);
}

void KeptGear::Keep(std::vector<engine::Ref<Gear>> pieces) {
    _pending = std::move(pieces);
    // Remembers which game the pieces came from, so that OnFrame does not put them back on the old
    // player while that level is still there.
    _keptFrom = Game::HasInstance() ? engine::Ref<Game>(&Game::Instance()) : engine::Ref<Game>();
}

void KeptGear::OnFrame() {
    if (_pending.empty() || !Game::HasInstance()) return;
    Game& game = Game::Instance();
    // Until these checks pass the pieces stay pending and are tried again next frame.
    if (&game == _keptFrom.Get() || !game.IsInitialized()) return;
    PlayerInfo* player = game.Player();
    if (player == nullptr) return;
    // The pending list is emptied before the pieces are put on, so each batch is handed over once.
    // A piece whose reference no longer resolves is skipped.
    const std::vector<engine::Ref<Gear>> pieces = std::move(_pending);
    _pending.clear();
    for (const engine::Ref<Gear>& piece : pieces)
        if (Gear* gear = piece.Get()) player->AddGear(*gear);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIAdRetry);
GR_REGISTER_COMPONENT(game::KeptGear);
