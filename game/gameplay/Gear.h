#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {
class Sprite;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// One gear piece: on a pickup's template (what the player collects) and on every skin model (what
// the player wears). The slot and the set say where it goes and whether it counts for the level.
class Gear : public engine::Component {
public:
    enum class SlotType : int32_t { Head = 0, Chest = 1, Gloves = 2, Foot = 3 };
    enum class GearSet : int32_t { Grapplor = 0, Dance = 1, Cat = 2 };
    static constexpr int32_t SlotTypeCount = 4;
    static constexpr int32_t GearSetCount = 3;

    static std::string_view SlotTypeName(SlotType slot);
    static std::string_view GearSetName(GearSet set);

    SlotType Slot() const { return _slot; }
    GearSet Set() const { return _set; }
    const std::shared_ptr<engine::Sprite>& Icon() const { return _icon; }
    // "<slot>.<object name>", such as Head.Cap; taken once and kept.
    std::string_view Name() const override;
    // The object's name as display text.
    std::string Title() const;

    static void DeclareFields(engine::Declaration<Gear>& d);

    friend void DeclareEnum(engine::EnumDeclaration<SlotType>& e) {
        e.Value("Head", SlotType::Head)
            .Value("Chest", SlotType::Chest)
            .Value("Gloves", SlotType::Gloves)
            .Value("Foot", SlotType::Foot);
    }
    friend void DeclareEnum(engine::EnumDeclaration<GearSet>& e) {
        e.Value("Grapplor", GearSet::Grapplor).Value("Dance", GearSet::Dance).Value("Cat", GearSet::Cat);
    }

private:
    SlotType _slot = SlotType::Head;
    GearSet _set = GearSet::Grapplor;
    std::shared_ptr<engine::Sprite> _icon;
    mutable std::string _name;  // not serialized
};

}  // namespace game
