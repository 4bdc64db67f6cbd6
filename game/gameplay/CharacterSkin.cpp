/*
 * Dresses a character by switching gear objects that are already part of its model on and off.
 * Each of the three sets is an array laid out by the same piece indices, so a set and a slot
 * together pick the pieces. SetGear hides the slot in every set, shows the chosen set's pieces and
 * remembers one of them for GetGear.
 */
#include "game/gameplay/CharacterSkin.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

engine::SkinnedMeshRenderer* CharacterSkin::Mesh() const { return _mesh.Get(); }
engine::Animator* CharacterSkin::Animator() const { return _animator.Get(); }
engine::Transform* CharacterSkin::Target() const { return _target.Get(); }

// The argument only names a set and a slot; what is shown is this model's own piece, not the
// object passed in. For Cat gloves, all six glove places are hidden, then the two of _catGear are
// shown.
void CharacterSkin::SetGear(const Gear& gearInfo) {
    const GearArray* pieces = GetSet(gearInfo.Set());
    // Leaves before anything is cleared, so an unknown set keeps the current gear on.
    if (pieces == nullptr) return;
    // Has to come before the switch: it hides the chosen set's piece too, and would undo the
    // change if run afterwards.
    ClearGearSlot(gearInfo.Slot());
    const GearArray& set = *pieces;
    switch (gearInfo.Slot()) {
        case Gear::SlotType::Head:
            ShowPiece(set, HeadIndex, true);
            // Stored even when the place is empty; GetGear then returns null for a slot that has
            // just been cleared.
            _headGear = set[HeadIndex];
            break;
        case Gear::SlotType::Chest:
            ShowPiece(set, ChestIndex, true);
            _chestGear = set[ChestIndex];
            break;
        case Gear::SlotType::Gloves:
            ShowPiece(set, FirstGloveIndex, true);
            ShowPiece(set, SecondGloveIndex, true);
            // Only the first of the pair is remembered, and it stands for both in GetGear.
            _glovesGear = set[FirstGloveIndex];
            break;
        case Gear::SlotType::Foot:
            ShowPiece(set, FirstFootIndex, true);
            ShowPiece(set, SecondFootIndex, true);
            _footGear = set[FirstFootIndex];
            break;
    }
}

// Answers from what SetGear stored, not from what is visible: a piece left active in the scene is
// not reported until SetGear has chosen it.
Gear* CharacterSkin::GetGear(Gear::SlotType type) const {
    switch (type) {
        case Gear::SlotType::Head: return _headGear.Get();
        case Gear::SlotType::Chest: return _chestGear.Get();
        case Gear::SlotType::Gloves: return _glovesGear.Get();
        case Gear::SlotType::Foot: return _footGear.Get();
    }
    return nullptr;
}

const CharacterSkin::GearArray* CharacterSkin::GetSet(Gear::GearSet set) const {
    switch (set) {
        case Gear::GearSet::Grapplor: return &_grapplorGear;
        case Gear::GearSet::Dance: return &_danceGear;
        case Gear::GearSet::Cat: return &_catGear;
    }
    return nullptr;
}

// Goes through all the sets rather than just the remembered piece, so pieces that were active from
// the start are hidden as well. The remembered references are left for SetGear to overwrite.
void CharacterSkin::ClearGearSlot(Gear::SlotType type) {
    for (const GearArray* set : {&_grapplorGear, &_danceGear, &_catGear}) {
        switch (type) {
            case Gear::SlotType::Head: ShowPiece(*set, HeadIndex, false); break;
            case Gear::SlotType::Chest: ShowPiece(*set, ChestIndex, false); break;
            case Gear::SlotType::Gloves:
                ShowPiece(*set, FirstGloveIndex, false);
                ShowPiece(*set, SecondGloveIndex, false);
                break;
            case Gear::SlotType::Foot:
                ShowPiece(*set, FirstFootIndex, false);
                ShowPiece(*set, SecondFootIndex, false);
                break;
        }
    }
}

// A model may leave a place empty (a set without a second glove, say): there is nothing to show.
void CharacterSkin::ShowPiece(const GearArray& pieces, std::size_t index, bool show) {
    if (Gear* piece = pieces[index].Get()) piece->Owner().SetActive(show);
}

void CharacterSkin::DeclareFields(engine::Declaration<CharacterSkin>& d) {
    // The first three fields are registered without the underscore their members carry; saved data
    // is matched by these strings, so they must stay as they are when a member is renamed.
    d.Field("Mesh", &CharacterSkin::_mesh)
        .Field("Animator", &CharacterSkin::_animator)
        .Field("Target", &CharacterSkin::_target)
        .Field("_grapplorGear", &CharacterSkin::_grapplorGear)
        .Field("_danceGear", &CharacterSkin::_danceGear)
        .Field("_catGear", &CharacterSkin::_catGear);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::CharacterSkin);
