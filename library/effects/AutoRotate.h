#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Spins its object at a constant rate (degrees per second of game time about x, y and z, as
// Euler angles), in its own space.
class AutoRotate : public engine::Component {
public:
    engine::Vector3 RotationSpeed;  // editor-set

    void OnFrame() override;

    static void DeclareFields(engine::Declaration<AutoRotate>& d);
};

}  // namespace library
