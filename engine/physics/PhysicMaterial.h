#pragma once

#include <cstdint>
#include <string>

namespace engine {

// How the values of the two materials in a contact are combined. When the two sides ask for
// different modes, the one listed later here wins: Average < Minimum < Multiply < Maximum.
enum class PhysicMaterialCombine : int32_t { Average = 0, Multiply = 1, Minimum = 2, Maximum = 3 };

// Surface properties shared by every collider that holds the same material (by std::shared_ptr):
// changing the material changes all of them, for contacts made from then on.
class PhysicMaterial {
public:
    explicit PhysicMaterial(std::string name = "") : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // Friction while sliding; the contact solver uses this one. Not negative.
    float DynamicFriction() const { return _dynamicFriction; }
    void SetDynamicFriction(float value);
    // Friction at rest. Kept for the content; the solver has a single friction coefficient.
    float StaticFriction() const { return _staticFriction; }
    void SetStaticFriction(float value);
    // 0 (no bounce) to 1 (no energy lost).
    float Bounciness() const { return _bounciness; }
    void SetBounciness(float value);
    PhysicMaterialCombine FrictionCombine() const { return _frictionCombine; }
    void SetFrictionCombine(PhysicMaterialCombine mode) { _frictionCombine = mode; }
    PhysicMaterialCombine BounceCombine() const { return _bounceCombine; }
    void SetBounceCombine(PhysicMaterialCombine mode) { _bounceCombine = mode; }

    // The contact value for two sides' values and modes (the rule above).
    static float Combine(float a, PhysicMaterialCombine modeA, float b, PhysicMaterialCombine modeB);
    // What a collider without a material behaves like.
    static const PhysicMaterial& Default();

private:
    std::string _name;
    float _dynamicFriction = 0.6f;
    float _staticFriction = 0.6f;
    float _bounciness = 0.0f;
    PhysicMaterialCombine _frictionCombine = PhysicMaterialCombine::Average;
    PhysicMaterialCombine _bounceCombine = PhysicMaterialCombine::Average;
};

}  // namespace engine
