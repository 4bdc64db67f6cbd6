#include "game/ui/UIBonus.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/UIImage.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

void UIBonus::OnEnable() {
    _player = Game::Instance().Player();
    if (PlayerInfo* player = _player.Get()) player->OnBonusChanged.Add(this, &UIBonus::Refresh);
    Refresh();
}

void UIBonus::OnDisable() {
    // Only a player that still exists is left: tearing the scene down must not make a new game.
    if (PlayerInfo* player = _player.Get()) player->OnBonusChanged.Remove(this, &UIBonus::Refresh);
    _player = nullptr;
}

void UIBonus::Refresh() {
    const PlayerInfo* player = _player.Get();
    // Not clamped: the image keeps its fill within 0..1, and the badge needs the full value.
    const float percent = player != nullptr ? player->BonusPercent() : 0.0f;
    if (engine::UIImage* fill = _fill.Get()) fill->SetFillAmount(percent);
    if (engine::SceneObject* filled = _filledUI.Get()) filled->SetActive(percent >= 1.0f);
    const std::string count = CountText(player != nullptr ? player->BonusCount() : 0);
    for (const engine::Ref<engine::Text>& ref : _countTexts)
        if (engine::Text* text = ref.Get()) text->SetText(count);
}

std::string UIBonus::CountText(int32_t count) {
    return fmt::format("BONUS {}/{}", count, PlayerInfo::BonusNeededForGodMod);
}

void UIBonus::DeclareFields(engine::Declaration<UIBonus>& d) {
    d.Field("_fill", &UIBonus::_fill)
        .Field("_filledUI", &UIBonus::_filledUI)
        .Field("_countTexts", &UIBonus::_countTexts)
        .Method("Refresh", &UIBonus::Refresh);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIBonus);
