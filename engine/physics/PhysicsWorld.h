#pragma once

#include <memory>

#include "engine/core/World.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;

namespace physics_detail {
struct State;
}

// The physics simulation of one world, made on first use. Once per fixed step it picks up
// transforms that code moved, steps the simulation, writes back the transforms of dynamic
// bodies and reports trigger enter and exit (docs/physics.md has the rules).
class PhysicsWorld final : public WorldSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    // The physics world of a world, made (and hooked into its fixed step) on first use.
    static PhysicsWorld& Of(World& world);
    // The current world's, or null when none was made yet.
    static PhysicsWorld* Find();

    void OnPhase(FramePhase phase) override;

    // The pieces of one fixed step, in order (OnPhase runs them all).
    void Synchronize();
    void Simulate(float step);
    void ReportTriggers();

    // Live counts, for tests and the debug panel.
    std::size_t ColliderCount() const;
    std::size_t BodyCount() const;
    std::size_t TriggerPairCount() const;

    // --- used by the physics components
    void Register(Collider& collider);
    void Unregister(Collider& collider, bool destroying);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void ShapeChanged(Collider& collider);
    physics_detail::State& GetState() { return *_state; }

private:
    std::unique_ptr<physics_detail::State> _state;
};

}  // namespace engine
