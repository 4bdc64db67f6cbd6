/*
 * Counts bonuses and worn gear and turns each change into skins, scale punches, popups and events.
 * AddBonus and AddMalus change the count and show the matching skin through ActivateSkinAt, which
 * also counts the wrong gear again and may fail the run. AddGear dresses the whole skin row at
 * once, then runs the same gear check. God mode can be completed by a bonus or by a gear piece,
 * and while it is on all three calls do nothing. OnCreate has to run first, as it finds the
 * character and takes the resting scale.
 */
#include "game/gameplay/PlayerInfo.h"

#include <algorithm>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/content/Cloner.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/CharacterSkin.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/LevelInfo.h"
#include "library/pool/Pool.h"
#include "library/pool/PoolItem.h"

namespace game {

using engine::Vector3;

namespace {

constexpr float PopupFadeInDuration = 0.3f;
// Counted from the popup's start, not from the end of the fade-in, so 0.5 - 0.3 = 0.2 seconds of
// rest remain. Below PopupFadeInDuration the two fades would overlap and both write the alpha.
constexpr float PopupHoldTime = 0.5f;
constexpr float PopupFadeOutDuration = 0.3f;
constexpr float PopupRise = 1.0f;

void SetAlpha(engine::SpriteRenderer* sprite, float alpha) {
    engine::Color c = sprite->GetColor();
    c.a = alpha;
    sprite->SetColor(c);
}

}  // namespace

void PlayerInfo::OnCreate() {
    // Keeps the AddBonus call below from raising OnBonusChanged and showing a popup during setup.
    _initializing = true;
    _gameCharacter = GetComponent<game::GameCharacter>();
    if (!_gameCharacter)
        engine::Log::Warning("PlayerInfo on '" + std::string(Owner().Name()) +
                                 "' has no GameCharacter on its object: skins, speed and limp are not passed on.",
                             this);
    if (_skins.empty())
        engine::Log::Warning("PlayerInfo on '" + std::string(Owner().Name()) + "' has no skins to show.", this);

    CharacterSkin* first = SkinAt(0);
    if (game::GameCharacter* character = GameCharacter(); character != nullptr && first != nullptr)
        character->SetSkin(first);
    // Has to be read before the first punch, since BonusPunch is derived from the resting scale.
    // Without a target it stays at one on each axis.
    if (engine::Transform* target = _target.Get()) _baseScale = target->LocalScale();
    // Only the starting model shows, whatever the scene left active.
    for (std::size_t i = 0; i < _skins.size(); ++i)
        if (CharacterSkin* skin = _skins[i].Get(); skin != nullptr && skin->Owner().ActiveSelf() != (i == 0))
            skin->Owner().SetActive(i == 0);

    // Starts one short and lets AddBonus take the step from 14 to 15, so the last skin, the punch
    // and the god mode test go the same way as in play.
    if (LevelInfo::Instance().TandrelMode()) {
        _bonusCount = BonusNeededForGodMod - 1;
        AddBonus();
    }
    _initializing = false;
}

game::GameCharacter* PlayerInfo::GameCharacter() const { return _gameCharacter.Get(); }

engine::SceneObject* PlayerInfo::SpeedFX() const { return _speedFX.Get(); }

CharacterSkin* PlayerInfo::SkinAt(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= _skins.size()) return nullptr;
    return _skins[static_cast<std::size_t>(index)].Get();
}

// With 4 skins the step is 15 / 3 = 5: counts 0 to 4 show skin 0, 5 to 9 skin 1, 10 to 14 skin 2,
// and 15 skin 3. With 5 skins the step is 15 / 4 = 3, and the cap keeps count 15 on skin 4 instead
// of 5. An empty row also gives 0, so callers still need SkinAt to check the index.
int32_t PlayerInfo::GetSkinIndex(int32_t bonusCount) const {
    const auto count = static_cast<int32_t>(_skins.size());
    if (count <= 1) return 0;
    // A row longer than the bonus range would make the step 0: one skin per bonus then.
    const int32_t step = std::max(1, BonusNeededForGodMod / (count - 1));
    return std::min(bonusCount / step, count - 1);
}

int32_t PlayerInfo::ShapeIndex() const {
    for (std::size_t i = 0; i < _skins.size(); ++i)
        if (const CharacterSkin* skin = _skins[i].Get(); skin != nullptr && skin->IsActiveAndEnabled())
            return static_cast<int32_t>(i);
    return -1;
}

// An index outside the row hides every skin and leaves the character with the one it had. The gear
// check runs even if the same skin stays on show, so every counted bonus or malus reports the
// failure again while three wrong pieces are worn.
void PlayerInfo::ActivateSkinAt(int32_t index) {
    for (std::size_t i = 0; i < _skins.size(); ++i) {
        CharacterSkin* skin = _skins[i].Get();
        if (skin == nullptr) continue;
        const bool show = static_cast<int32_t>(i) == index;
        if (skin->Owner().ActiveSelf() != show) skin->Owner().SetActive(show);
    }
    if (CharacterSkin* skin = SkinAt(index))
        if (game::GameCharacter* character = GameCharacter()) character->SetSkin(skin);
    CheckGears();
}

// A base of one on each axis gives (-0.2, 0.2, -0.2). The 0.4 is fixed and does not grow with the
// base, so the punch thins the model only while the base is below 2 on x and z.
Vector3 PlayerInfo::BonusPunch() const {
    // Taller and thinner; the malus punch is its opposite.
    return _baseScale * 0.2f - Vector3(0.4f, 0.0f, 0.0f) - Vector3(0.0f, 0.0f, 0.4f);
}

// Hidden skins are punched along with the shown one.
void PlayerInfo::PunchSkins(const Vector3& punch) {
    for (const engine::Ref<CharacterSkin>& ref : _skins) {
        CharacterSkin* skin = ref.Get();
        engine::Transform* target = skin != nullptr ? skin->Target() : nullptr;
        if (target == nullptr) continue;
        // A punch still swinging would make the next one start from a squashed scale.
        engine::Tweens::Complete(*target);
        engine::Tweens::PunchScale(*target, punch, PunchDuration, 1, 0.0f);
    }
}

// The count goes up first because the skin choice and the god mode test read it. A bonus that
// starts god mode raises OnGodModeActive before OnBonusChanged.
void PlayerInfo::AddBonus() {
    if (_isGodMode || _bonusCount >= BonusNeededForGodMod) return;
    ++_bonusCount;
    ActivateSkinAt(GetSkinIndex(_bonusCount));
    PunchSkins(BonusPunch());
    TryActivateGodMod();
    if (!_initializing) {
        OnBonusChanged();
        ShowPopup(_bonusPopupTemplate.Get());
    }
}

// Needs no god mode test, as a lower count cannot complete the conditions.
void PlayerInfo::AddMalus() {
    if (_isGodMode || _bonusCount <= 0) return;
    --_bonusCount;
    ActivateSkinAt(GetSkinIndex(_bonusCount));
    PunchSkins(-BonusPunch());
    if (!_initializing) {
        OnBonusChanged();
        ShowPopup(_malusPopupTemplate.Get());
    }
}

void PlayerInfo::AddGear(Gear& gearInfo) {
    if (_isGodMode) return;
    const Gear::SlotType slot = gearInfo.Slot();
    const Gear::GearSet set = gearInfo.Set();
    auto worn = std::find_if(_gears.begin(), _gears.end(), [slot](const WornGear& g) { return g.slot == slot; });
    if (worn != _gears.end()) {
        // The same piece again changes nothing and raises no event. Another set in the same slot
        // replaces the old piece, which keeps one entry per slot.
        if (worn->set == set) return;
        _gears.erase(worn);
    }
    if (set == Gear::GearSet::Grapplor && (slot == Gear::SlotType::Gloves || slot == Gear::SlotType::Foot))
        DressMeshes(slot);
    // Every skin gets the piece, not only the shown one, so it is already on when the bonus count
    // brings up another model.
    for (const engine::Ref<CharacterSkin>& skin : _skins)
        if (CharacterSkin* s = skin.Get()) s->SetGear(gearInfo);
    // Has to come before the event and the two checks, which read the list. Listeners of
    // OnGearChanged hear of the piece before it can fail the run or start god mode.
    _gears.push_back({slot, set, engine::Ref<Gear>(gearInfo)});
    OnGearChanged();
    CheckGears();
    TryActivateGodMod();
}

void PlayerInfo::DressMeshes(Gear::SlotType slot) {
    if (!_dressedMaterial) {
        engine::Log::Warning("PlayerInfo on '" + std::string(Owner().Name()) +
                                 "' has no dressed material for the Grapplor gloves and foot pieces.",
                             this);
        return;
    }
    // The entry is picked by the skin shown now and used on every skin: each model's material list
    // is ordered so that this lands on its gloves or its feet.
    const bool firstSkin = GetSkinIndex(_bonusCount) == 0;
    // Gloves take entry 1 and feet entry 2 while the first skin is shown; on the later skins the
    // two are swapped.
    const std::size_t entry = slot == Gear::SlotType::Gloves ? (firstSkin ? 1 : 2) : (firstSkin ? 2 : 1);
    for (const engine::Ref<CharacterSkin>& ref : _skins) {
        CharacterSkin* skin = ref.Get();
        engine::SkinnedMeshRenderer* mesh = skin != nullptr ? skin->Mesh() : nullptr;
        if (mesh == nullptr) continue;
        // This is a copy, so the change reaches the mesh only through SetSharedMaterials.
        std::vector<std::shared_ptr<engine::Material>> materials = mesh->SharedMaterials();
        // A mesh with two materials has entries 0 and 1, so entry 2 is reported and the other
        // skins are still dressed.
        if (entry >= materials.size()) {
            engine::Log::Error("CharacterSkin '" + std::string(skin->Owner().Name()) + "': its mesh has " +
                                   std::to_string(materials.size()) + " materials, so entry " + std::to_string(entry) +
                                   " cannot take the dressed material.",
                               skin);
            continue;
        }
        materials[entry] = _dressedMaterial;
        mesh->SetSharedMaterials(std::move(materials));
    }
}

// Counts from the list each time, so a replaced piece drops out by itself. With Cat as the target,
// a Cat head with a Dance chest and Dance gloves counts 2; a Grapplor foot makes it 3 and fails
// the run.
void PlayerInfo::CheckGears() {
    const auto wrong = static_cast<int32_t>(
        std::count_if(_gears.begin(), _gears.end(), [this](const WornGear& g) { return g.set != _targetedSet; }));
    if (game::GameCharacter* character = GameCharacter()) character->SetWrongGearCount(static_cast<float>(wrong));
    if (wrong >= WrongGearLimit) FailRun();
}

// Keeps no record of the failure, so each call raises the event again.
void PlayerInfo::FailRun() {
    if (game::GameCharacter* character = GameCharacter()) character->SetMoveSpeed(0.0f);
    OnRunFailed();
}

bool PlayerInfo::HasAllGears() const {
    // Four entries mean four different slots, because AddGear keeps one per slot. The test also
    // stops an empty list, for which all_of would be true.
    if (_gears.size() != static_cast<std::size_t>(Gear::SlotTypeCount)) return false;
    return std::all_of(_gears.begin(), _gears.end(), [this](const WornGear& g) { return g.set == _targetedSet; });
}

// Called after a bonus and after a gear piece, since either can be the last condition met.
void PlayerInfo::TryActivateGodMod() {
    if (_isGodMode || _bonusCount < BonusNeededForGodMod || !HasAllGears()) return;
    SetIsGodMode(true);
    // In this mode the count already starts at 15, so the last condition is often a gear piece,
    // which raises no bonus event itself.
    if (LevelInfo::Instance().TandrelMode()) OnBonusChanged();
}

void PlayerInfo::GoToGodMod() { SetIsGodMode(true); }

void PlayerInfo::SetIsGodMode(bool value) {
    if (!value) {
        _isGodMode = false;
        return;
    }
    // A second switch-on (a scene event fired twice) must not speed the character up again.
    if (_isGodMode) return;
    // Set before the event, so a listener sees god mode on and a nested call returns early.
    _isGodMode = true;
    if (engine::SceneObject* fx = _speedFX.Get()) fx->SetActive(true);
    if (game::GameCharacter* character = GameCharacter()) {
        // Multiplies the speed the character has now: 4 becomes 10.
        character->SetMoveSpeed(character->MoveSpeed() * GodModeSpeedFactor);
        if (engine::Animator* animator = character->Animator())
            animator->SetFloat(AnimatorHash::MoveSpeed, GodModeAnimatorSpeed);
    }
    OnGodModeActive();
}

void PlayerInfo::ShowPopup(const engine::SpriteRenderer* popupTemplate) {
    // A level may do without popups.
    if (popupTemplate == nullptr) return;
    // A template with a pool item comes from the pool and goes back to it; a copy handed out
    // again still holds the last popup's rise, scale and fade, so everything is set from the
    // template here.
    library::PoolItem* pooled = popupTemplate->GetComponent<library::PoolItem>();
    engine::SceneObject& popup = pooled != nullptr
                                     ? library::Pool::Instance().Spawn(*pooled, &GetTransform(), false).Owner()
                                     : engine::Cloner::Clone(popupTemplate->Owner(), &GetTransform(), false);
    popup.SetActive(true);
    engine::SpriteRenderer* sprite = popup.GetComponent<engine::SpriteRenderer>();
    engine::Transform& t = popup.GetTransform();
    const engine::Transform& shown = popupTemplate->GetTransform();
    t.SetLocalPositionAndRotation(shown.LocalPosition(), shown.LocalRotation());
    t.SetLocalScale(shown.LocalScale());
    sprite->SetColor(popupTemplate->GetColor());
    // The fade-in ends at the template's own alpha rather than at 1.
    const float shownAlpha = sprite->GetColor().a;
    const Vector3 shownScale = t.LocalScale();
    // Half the template's x scale serves for all three axes, so a template of (2, 1, 1) starts at
    // (1, 1, 1).
    const float startScale = 0.5f * shown.LocalScale().x;

    engine::SceneObject* object = &popup;
    // Taken from the copy, because pooled is the template's own item and must not be the one sent
    // back.
    engine::Ref<library::PoolItem> item(pooled != nullptr ? popup.GetComponent<library::PoolItem>() : nullptr);
    // Fades in and grows from 0 to 0.3 seconds, rests until 0.5, then rises by 1 and fades out
    // until 0.8.
    engine::Tweens::NewSequence()
        .Insert(0.0f, engine::Tweens::FromTo([sprite](float a) { SetAlpha(sprite, a); }, 0.0f, shownAlpha,
                                             PopupFadeInDuration))
        .Insert(0.0f, engine::Tweens::Scale(t, shownScale, PopupFadeInDuration)
                          .SetFrom(Vector3(startScale, startScale, startScale)))
        .Insert(PopupHoldTime, engine::Tweens::MoveY(t, PopupRise, PopupFadeOutDuration).SetRelative())
        .Insert(PopupHoldTime,
                engine::Tweens::To([sprite] { return sprite->GetColor().a; },
                                   [sprite](float a) { SetAlpha(sprite, a); }, 0.0f, PopupFadeOutDuration))
        .SetTarget(popup)
        .OnComplete([object, item] {
            // A popup that was cloned has no item here and is destroyed instead.
            if (library::PoolItem* copy = item.Get())
                copy->Unspawn();
            else
                engine::Object::Destroy(object);
        });
}

// The bonus count, the worn gear and the god mode flag are left out, so a scene cannot preset
// them.
void PlayerInfo::DeclareFields(engine::Declaration<PlayerInfo>& d) {
    d.Field("_skins", &PlayerInfo::_skins)
        .Field("_target", &PlayerInfo::_target)
        .Field("_dressedMaterial", &PlayerInfo::_dressedMaterial)
        .Field("_bonusPopupTemplate", &PlayerInfo::_bonusPopupTemplate)
        .Field("_malusPopupTemplate", &PlayerInfo::_malusPopupTemplate)
        .Field("_speedFX", &PlayerInfo::_speedFX)
        .Field("_targetedSet", &PlayerInfo::_targetedSet)
        .Method("GoToGodMod", &PlayerInfo::GoToGodMod)
        .Method("AddBonus", &PlayerInfo::AddBonus)
        .Method("AddMalus", &PlayerInfo::AddMalus);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::PlayerInfo);
