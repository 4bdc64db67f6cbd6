#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/math/Vector3.h"

namespace engine {

namespace physics_detail {
struct BareState;
}

// A Bullet world driven by hand, without scene objects or components: what a program using Bullet
// directly would do each step (move its objects, step, scan the contact manifolds for trigger
// overlaps). The benchmarks build the same scene here and with components to measure what the
// component layer costs. It uses the module's own broadphase set-up and pair filter.
class BareBulletScene {
public:
    enum class Kind : int32_t { Static = 0, Moving = 1, Kinematic = 2, Dynamic = 3 };

    BareBulletScene();
    ~BareBulletScene();
    BareBulletScene(const BareBulletScene&) = delete;
    BareBulletScene& operator=(const BareBulletScene&) = delete;

    // Returns a handle for SetPosition.
    std::size_t AddBox(const Vector3& center, const Vector3& size, Kind kind, bool trigger);
    std::size_t AddSphere(const Vector3& center, float radius, Kind kind, bool trigger);
    // Upright; height is the whole length, caps included.
    std::size_t AddCapsule(const Vector3& center, float radius, float height, Kind kind, bool trigger);
    void SetPosition(std::size_t handle, const Vector3& center);
    // One step, then the trigger scan; returns how many trigger pairs overlap.
    std::size_t Step(float seconds);

private:
    std::unique_ptr<physics_detail::BareState> _state;
};

}  // namespace engine
