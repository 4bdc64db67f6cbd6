#pragma once

#include <cstdint>

#include "engine/math/Vector3.h"

namespace engine {

class SceneObject;

struct ParticleCollisionHit {
    Vector3 point;
    Vector3 normal;
    SceneObject* object = nullptr;
};

// The colliders particles bounce off in "world" collision mode. The physics module provides it
// (RenderSystem::SetParticleCollisionWorld); without one, only collision planes are hit.
class ParticleCollisionWorld {
public:
    virtual ~ParticleCollisionWorld() = default;
    // The first collider on a layer of layerMask that the segment from -> to meets.
    virtual bool Linecast(const Vector3& from, const Vector3& to, int32_t layerMask, ParticleCollisionHit& hit) = 0;
};

}  // namespace engine
