#pragma once

#include "engine/core/Component.h"
#include "engine/platform/Haptics.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

// Plays one haptic pattern when a UI event of the scene calls it. Only the pattern is asked for:
// no plain vibration in its place and no controller rumble of its own.
class VibrationHaptic : public engine::Component {
public:
    void Haptic();
    // For toggles: plays only when switched on.
    void Haptic(bool isOn);

    static void DeclareFields(engine::Declaration<VibrationHaptic>& d);

private:
    engine::HapticType _type = engine::HapticType::Selection;  // editor-set
};

}  // namespace game
