/*
 * Guards the setters of a surface material against values out of range and merges two materials'
 * values into one contact value. Combine ranks both modes with Priority and applies the higher one
 * to both values, so swapping the sides gives the same result.
 */
#include "engine/physics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Errors.h"

namespace engine {

namespace {

void CheckFriction(float value, const char* what) {
    // The negated comparison also refuses NaN, which fails every ordering test; isfinite then
    // catches infinity.
    if (!(value >= 0.0f) || !std::isfinite(value))
        throw ArgumentOutOfRangeError(std::string("A physics material's ") + what +
                                      " must be finite and not negative.");
}

// The enum's own numbers cannot serve as ranks: Multiply is 1 and Minimum is 2, yet Multiply
// outranks it.
int Priority(PhysicMaterialCombine mode) {
    switch (mode) {
        case PhysicMaterialCombine::Average: return 0;
        case PhysicMaterialCombine::Minimum: return 1;
        case PhysicMaterialCombine::Multiply: return 2;
        case PhysicMaterialCombine::Maximum: return 3;
    }
    return 0;
}

}  // namespace

void PhysicMaterial::SetDynamicFriction(float value) {
    CheckFriction(value, "dynamic friction");
    _dynamicFriction = value;
}

void PhysicMaterial::SetStaticFriction(float value) {
    CheckFriction(value, "static friction");
    _staticFriction = value;
}

void PhysicMaterial::SetBounciness(float value) {
    if (!(value >= 0.0f && value <= 1.0f))
        throw ArgumentOutOfRangeError("A physics material's bounciness must be between 0 and 1.");
    _bounciness = value;
}

float PhysicMaterial::Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB) {
    // For 0.5 with Average and 0.4 with Multiply the ranks are 0 and 2, so the result is 0.2, not
    // 0.45.
    const PhysicMaterialCombine mode = Priority(modeA) >= Priority(modeB) ? modeA : modeB;
    switch (mode) {
        case PhysicMaterialCombine::Average: return (a + b) * 0.5f;
        case PhysicMaterialCombine::Minimum: return std::min(a, b);
        case PhysicMaterialCombine::Multiply: return a * b;
        case PhysicMaterialCombine::Maximum: return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

const PhysicMaterial& PhysicMaterial::Default() {
    static const PhysicMaterial material("Default");
    return material;
}

}  // namespace engine
