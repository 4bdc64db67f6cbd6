#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/gameplay/Gear.h"

namespace engine {
class Animator;
class SkinnedMeshRenderer;
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// One visible model of the runner's skin row. Every piece of the three gear sets is already placed
// on the model, hidden; putting a piece on shows this model's own copy of it.
class CharacterSkin : public engine::Component {
public:
    // Where each piece sits in a set's array.
    static constexpr std::size_t HeadIndex = 0;
    static constexpr std::size_t ChestIndex = 1;
    static constexpr std::size_t FirstGloveIndex = 2;
    static constexpr std::size_t SecondGloveIndex = 3;
    static constexpr std::size_t FirstFootIndex = 4;
    static constexpr std::size_t SecondFootIndex = 5;
    static constexpr std::size_t PiecesPerSet = 6;
    using GearArray = std::array<engine::Ref<Gear>, PiecesPerSet>;

    // Editor-set ("Mesh", "Animator" and "Target" in files).
    engine::SkinnedMeshRenderer* Mesh() const;
    engine::Animator* Animator() const;
    // The model's aiming point: punched on bonus and malus, followed by the cameras.
    engine::Transform* Target() const;

    // Shows this model's piece of the given piece's set and slot (both gloves, both foot pieces),
    // after hiding whatever that slot showed.
    void SetGear(const Gear& gearInfo);
    // The piece shown in a slot (the first glove, the first foot piece), or none.
    Gear* GetGear(Gear::SlotType type) const;
    // That set's six pieces, or none for a value outside the sets.
    const GearArray* GetSet(Gear::GearSet set) const;
    // Hides the slot's pieces of all three sets. What GetGear remembers stays until the next SetGear.
    void ClearGearSlot(Gear::SlotType type);

    static void DeclareFields(engine::Declaration<CharacterSkin>& d);

private:
    static void ShowPiece(const GearArray& pieces, std::size_t index, bool show);

    engine::Ref<engine::SkinnedMeshRenderer> _mesh;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Transform> _target;
    GearArray _grapplorGear;
    GearArray _danceGear;
    GearArray _catGear;

    engine::Ref<Gear> _headGear;
    engine::Ref<Gear> _chestGear;
    engine::Ref<Gear> _glovesGear;
    engine::Ref<Gear> _footGear;
};

}  // namespace game
