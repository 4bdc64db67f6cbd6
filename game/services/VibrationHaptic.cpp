#include "game/services/VibrationHaptic.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void VibrationHaptic::Haptic() { engine::Haptics::Current().Play(_type); }

void VibrationHaptic::Haptic(bool isOn) {
    if (isOn) Haptic();
}

void VibrationHaptic::DeclareFields(engine::Declaration<VibrationHaptic>& d) {
    // Scene files call methods by name, and one name holds one method: the toggle form is
    // "HapticWhenOn".
    d.Field("_type", &VibrationHaptic::_type)
        .Method("Haptic", static_cast<void (VibrationHaptic::*)()>(&VibrationHaptic::Haptic))
        .Method("HapticWhenOn", static_cast<void (VibrationHaptic::*)(bool)>(&VibrationHaptic::Haptic));
}

}  // namespace game

GR_REGISTER_COMPONENT(game::VibrationHaptic);
