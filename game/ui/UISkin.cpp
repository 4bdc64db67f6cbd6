/*
 * Keeps the gear images in step with what the runner's skin wears. While enabled it listens to the
 * player's events; a gear change runs Refresh, which rebuilds the whole picture from the skin
 * instead of tracking single changes. OnEnable also calls Refresh itself, to catch up with changes
 * made while it was not listening. The player found there is kept until OnDisable, so the
 * listeners are removed from the same object they were added to.
 */
#include "game/ui/UISkin.h"

#include <array>

#include "engine/core/SceneObject.h"
#include "engine/render/assets/Sprite.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/UIImage.h"
#include "game/core/Game.h"
#include "game/gameplay/CharacterSkin.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

namespace {

// Switches the image's whole object, not just its sprite; an unset image is ignored.
void Show(engine::UIImage* image, bool shown) {
    if (image != nullptr) image->Owner().SetActive(shown);
}

// Head and chest show the worn piece's own icon; without one the slot is empty and hidden.
void ShowIcon(engine::UIImage* image, const Gear* worn) {
    if (image == nullptr) return;
    image->SetSprite(worn != nullptr ? worn->Icon() : nullptr);
    image->Owner().SetActive(worn != nullptr);
}

}  // namespace

void UISkin::OnEnable() {
    // Has to be set before Refresh, which reads the player from this field.
    _player = Game::Instance().Player();
    PlayerInfo* player = _player.Get();
    if (player != nullptr) {
        player->OnGearChanged.Add(this, &UISkin::Refresh);
        player->OnGodModeActive.Add(this, &UISkin::OnGodModeActive);
    }
    Refresh();
    // Set either way from the player's present state, since god mode may have begun or ended while
    // nothing listened here.
    if (engine::SceneObject* filled = _filledUI.Get()) filled->SetActive(player != nullptr && player->IsGodMode());
}

void UISkin::OnDisable() {
    if (PlayerInfo* player = _player.Get()) {
        player->OnGearChanged.Remove(this, &UISkin::Refresh);
        player->OnGodModeActive.Remove(this, &UISkin::OnGodModeActive);
    }
    _player = nullptr;
}

void UISkin::OnGodModeActive() {
    if (engine::SceneObject* filled = _filledUI.Get()) filled->SetActive(true);
}

void UISkin::Refresh() {
    const PlayerInfo* player = _player.Get();
    // Without a player or without skins this is null, every slot then counts as empty and all the
    // gear images are hidden.
    const CharacterSkin* skin = player != nullptr && !player->Skins().empty() ? player->Skins()[0].Get() : nullptr;
    // Starts as all null and is indexed by the numeric value of the slot type.
    std::array<const Gear*, Gear::SlotTypeCount> worn{};
    for (int32_t slot = 0; slot < Gear::SlotTypeCount; ++slot) {
        const Gear* gear = skin != nullptr ? skin->GetGear(static_cast<Gear::SlotType>(slot)) : nullptr;
        // The skin remembers a piece after its slot was cleared; what counts is what is shown.
        worn[slot] = gear != nullptr && gear->Owner().ActiveSelf() ? gear : nullptr;
    }
    ShowIcon(_head.Get(), worn[static_cast<int32_t>(Gear::SlotType::Head)]);
    ShowIcon(_chest.Get(), worn[static_cast<int32_t>(Gear::SlotType::Chest)]);
    // Gloves and foot gear are one piece each but drive a left and a right image, which therefore
    // appear and vanish together.
    const bool gloves = worn[static_cast<int32_t>(Gear::SlotType::Gloves)] != nullptr;
    Show(_armL.Get(), gloves);
    Show(_armR.Get(), gloves);
    const bool foot = worn[static_cast<int32_t>(Gear::SlotType::Foot)] != nullptr;
    Show(_legL.Get(), foot);
    Show(_legR.Get(), foot);
}

void UISkin::DeclareFields(engine::Declaration<UISkin>& d) {
    d.Field("_head", &UISkin::_head)
        .Field("_chest", &UISkin::_chest)
        .Field("_armL", &UISkin::_armL)
        .Field("_armR", &UISkin::_armR)
        .Field("_legL", &UISkin::_legL)
        .Field("_legR", &UISkin::_legR)
        .Field("_filledUI", &UISkin::_filledUI)
        .Method("Refresh", &UISkin::Refresh)
        .Method("OnGodModeActive", &UISkin::OnGodModeActive);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UISkin);
