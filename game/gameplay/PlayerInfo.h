#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfoData.h"

namespace engine {
class Material;
class SceneObject;
class SpriteRenderer;
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class CharacterSkin;
class GameCharacter;

// The player's progress through one level, on the runner's root next to GameCharacter: bonuses
// (0 to 15) move the character along the skin row and maluses move it back, gear pieces are worn
// one per slot, three pieces of other sets than the level's end the run, and 15 bonuses with the
// whole targeted set start god mode. Nothing of it is stored: every level starts from zero.
class PlayerInfo : public engine::Component {
public:
    using GameData = PlayerInfoData;

    static constexpr int32_t BonusNeededForGodMod = 15;
    // Worn pieces of other sets that end the run.
    static constexpr int32_t WrongGearLimit = 3;
    static constexpr float GodModeSpeedFactor = 2.5f;
    static constexpr float GodModeAnimatorSpeed = 1.5f;
    static constexpr float PunchDuration = 0.3f;

    // What is worn, in the order it was put on. The slot and set are kept with the piece, so a
    // piece whose object goes away still counts.
    struct WornGear {
        Gear::SlotType slot;
        Gear::GearSet set;
        engine::Ref<Gear> gear;
    };

    // Keeps the reference: the state object belongs to Game and lives as long as it.
    void LoadData(GameData& data) { _data = &data; }
    GameData* Data() const { return _data; }

    void AddBonus();
    void AddMalus();
    // Called by pickups with the piece's template.
    void AddGear(Gear& gearInfo);
    // God mode at once, whatever was collected (for scene events).
    void GoToGodMod();

    int32_t BonusCount() const { return _bonusCount; }
    float BonusPercent() const { return static_cast<float>(_bonusCount) / static_cast<float>(BonusNeededForGodMod); }
    bool IsGodMode() const { return _isGodMode; }
    // Switching it on shows the speed effect and speeds the character up; once on, it stays on.
    void SetIsGodMode(bool value);
    std::span<const engine::Ref<CharacterSkin>> Skins() const { return _skins; }
    engine::SceneObject* SpeedFX() const;
    Gear::GearSet TargetedSet() const { return _targetedSet; }
    const std::vector<WornGear>& Gears() const { return _gears; }
    // The first skin that is shown and enabled, or -1.
    int32_t ShapeIndex() const;
    game::GameCharacter* GameCharacter() const;

    // The skin shown at a bonus count: the row is cut into equal steps of the 15 bonuses.
    int32_t GetSkinIndex(int32_t bonusCount) const;
    bool HasAllGears() const;

    // Raised when a piece was put on; when the bonus count changed (and, in the level mode that
    // starts at 15 bonuses, when god mode starts); when god mode starts (after the speed-up).
    engine::Event<> OnGearChanged;
    engine::Event<> OnBonusChanged;
    engine::Event<> OnGodModeActive;
    // Raised when the run has failed on wrong gear, the runner already stopped: at the piece that
    // makes the wrong count three, and again at every skin change while it stays there, so the
    // failure is played again from where it is.
    engine::Event<> OnRunFailed;

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<PlayerInfo>& d);

private:
    void ActivateSkinAt(int32_t index);
    void PunchSkins(const engine::Vector3& punch);
    engine::Vector3 BonusPunch() const;
    void CheckGears();
    void FailRun();
    void TryActivateGodMod();
    void DressMeshes(Gear::SlotType slot);
    void ShowPopup(const engine::SpriteRenderer* popupTemplate);
    CharacterSkin* SkinAt(int32_t index) const;

    // editor-set
    std::vector<engine::Ref<CharacterSkin>> _skins;
    engine::Ref<engine::Transform> _target;
    std::shared_ptr<engine::Material> _dressedMaterial;
    engine::Ref<engine::SpriteRenderer> _bonusPopupTemplate;
    engine::Ref<engine::SpriteRenderer> _malusPopupTemplate;
    engine::Ref<engine::SceneObject> _speedFX;
    Gear::GearSet _targetedSet = Gear::GearSet::Grapplor;

    GameData* _data = nullptr;
    engine::Ref<game::GameCharacter> _gameCharacter;
    int32_t _bonusCount = 0;
    engine::Vector3 _baseScale = engine::Vector3::One();
    bool _isGodMode = false;
    bool _initializing = false;
    std::vector<WornGear> _gears;
};

}  // namespace game
