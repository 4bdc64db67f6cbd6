/*
 * Filters the editor's collider list into limbs that have a rigid body, then switches all those
 * bodies between kinematic and dynamic together. OnCreate fills the two lists that the other
 * methods work on; before it runs they are empty, so the material and toggle calls have nothing to
 * act on. Whether the ragdoll is on is not stored but read back from the first body.
 */
#include "game/fx/CharacterRagdoll.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicMaterial.h"
#include "engine/physics/Rigidbody.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/gameplay/Layer.h"

namespace game {

void CharacterRagdoll::OnCreate() {
    const int32_t layer = Layer::FXPhysic();
    // Every entry is looked at: one without a body is left out and the walk goes on with the next.
    _limbs.clear();
    _limbs.reserve(_colliders.size());
    _rigidbodies.clear();
    for (const engine::Ref<engine::Collider>& ref : _colliders) {
        engine::Collider* collider = ref.Get();
        // The body is looked up on the collider's own object, so a limb whose body sits on a
        // parent object is dropped here.
        engine::Rigidbody* body = collider != nullptr ? collider->Owner().GetComponent<engine::Rigidbody>() : nullptr;
        if (body == nullptr) {
            const std::string name = collider != nullptr ? std::string(collider->Name()) : std::string("none");
            engine::Log::Warning("No rigidbody attached on collider '" + name + "', ignored for ragdoll.", this);
            continue;
        }
        body->SetIsKinematic(true);
        body->SetDrag(BodyDrag);
        body->SetAngularDrag(BodyDrag);
        _rigidbodies.emplace_back(body);
        // A negative layer means there is none to assign, and the limb keeps the one it has.
        if (layer >= 0) collider->Owner().SetLayer(layer);
        // Added in the same pass as the body, so equal indices belong together: of three entries
        // whose second has no body, both lists get two, and index 1 is the third entry.
        _limbs.push_back(ref);
    }
}

std::shared_ptr<engine::PhysicMaterial> CharacterRagdoll::PhysicMaterial() const {
    const engine::Collider* first = _limbs.empty() ? nullptr : _limbs.front().Get();
    return first != nullptr ? first->SharedMaterial() : nullptr;
}

void CharacterRagdoll::SetPhysicMaterial(const std::shared_ptr<engine::PhysicMaterial>& material) {
    for (const engine::Ref<engine::Collider>& ref : _limbs)
        if (engine::Collider* collider = ref.Get()) collider->SetSharedMaterial(material);
}

// The first body speaks for the rest, which holds as long as SetToggle is what switches them; a
// single body changed elsewhere goes unnoticed.
bool CharacterRagdoll::Toggle() const {
    const engine::Rigidbody* first = _rigidbodies.empty() ? nullptr : _rigidbodies.front().Get();
    return first != nullptr && !first->IsKinematic();
}

void CharacterRagdoll::SetToggle(bool value) {
    for (const engine::Ref<engine::Rigidbody>& ref : _rigidbodies)
        if (engine::Rigidbody* body = ref.Get()) body->SetIsKinematic(!value);
}

void CharacterRagdoll::Test() {
    // Comes before the force, because a kinematic body does not respond to forces.
    SetToggle(true);
    engine::Rigidbody* first = _rigidbodies.empty() ? nullptr : _rigidbodies.front().Get();
    if (first == nullptr) return;
    const engine::Transform& t = GetTransform();
    const engine::Vector3 from = t.Position() + t.Up() + t.Forward() * 0.5f;
    first->AddExplosionForce(TestForce, from, TestRadius, TestUpwardModifier, engine::ForceMode::Force);
}

void CharacterRagdoll::DeclareFields(engine::Declaration<CharacterRagdoll>& d) {
    d.Field("_colliders", &CharacterRagdoll::_colliders)
        .Method("Test", &CharacterRagdoll::Test)
        .Method("SetToggle", &CharacterRagdoll::SetToggle);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::CharacterRagdoll);
