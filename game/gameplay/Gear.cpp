/*
 * Turns a gear piece's slot and set into text and lists the fields the serializer fills. Name()
 * builds its text from the slot and the owner's name at the first request, so a later change to
 * either does not show in it.
 */
#include "game/gameplay/Gear.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/Sprite.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/foundation/Extenders.h"

namespace game {

std::string_view Gear::SlotTypeName(SlotType slot) {
    switch (slot) {
        case SlotType::Head: return "Head";
        case SlotType::Chest: return "Chest";
        case SlotType::Gloves: return "Gloves";
        case SlotType::Foot: return "Foot";
    }
    return "Unknown";
}

std::string_view Gear::GearSetName(GearSet set) {
    switch (set) {
        case GearSet::Grapplor: return "Grapplor";
        case GearSet::Dance: return "Dance";
        case GearSet::Cat: return "Cat";
    }
    return "Unknown";
}

std::string_view Gear::Name() const {
    // An empty _name means not built yet. The returned view points into _name, so it must not
    // outlive this component.
    if (_name.empty()) _name = fmt::format("{0}.{1}", SlotTypeName(_slot), Owner().Name());
    return _name;
}

std::string Gear::Title() const { return library::StringExtender::ToTitle(Owner().Name()); }

void Gear::DeclareFields(engine::Declaration<Gear>& d) {
    d.Field("_slot", &Gear::_slot).Field("_set", &Gear::_set).Field("_icon", &Gear::_icon);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::Gear);
