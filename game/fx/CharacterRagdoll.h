#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class PhysicMaterial;
class Rigidbody;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A ragdoll made of a character's limb colliders, each with a rigid body on its object. The bodies
// start kinematic (the animation drives them) and go limp when toggled on.
class CharacterRagdoll : public engine::Component {
public:
    static constexpr float BodyDrag = 1;
    static constexpr float TestForce = 20000;
    static constexpr float TestRadius = 1;
    static constexpr float TestUpwardModifier = 0.5f;

    // The colliders that have a body (the others were dropped when the ragdoll was made), and
    // their bodies in the same order.
    const std::vector<engine::Ref<engine::Collider>>& Colliders() const { return _limbs; }
    const std::vector<engine::Ref<engine::Rigidbody>>& Rigidbodies() const { return _rigidbodies; }

    // The material the first collider shares (none without colliders); setting it gives it to all.
    std::shared_ptr<engine::PhysicMaterial> PhysicMaterial() const;
    void SetPhysicMaterial(const std::shared_ptr<engine::PhysicMaterial>& material);

    // On when the first body is dynamic (limp).
    bool Toggle() const;
    void SetToggle(bool value);

    // Goes limp and knocks the first body back from a point in front of and above this object.
    void Test();

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<CharacterRagdoll>& d);

private:
    // editor-set
    std::vector<engine::Ref<engine::Collider>> _colliders;

    // The entries of _colliders that have a body; the scene's list itself stays as it was set.
    std::vector<engine::Ref<engine::Collider>> _limbs;
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
};

}  // namespace game
