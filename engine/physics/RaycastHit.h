#pragma once

#include "engine/math/Vector3.h"

namespace engine {

class Collider;
class Rigidbody;
class Transform;

// What a ray cast hit. The collider pointer is valid for the rest of the frame (memory of
// destroyed objects lives until the frame ends); keep a Ref<Collider> to hold on to it longer.
struct RaycastHit {
    Vector3 point;
    Vector3 normal;
    float distance = 0.0f;
    Collider* collider = nullptr;

    Rigidbody* GetRigidbody() const;
    Transform* GetTransform() const;
};

// Whether a query reports trigger colliders. UseGlobal follows Physics::QueriesHitTriggers().
enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

}  // namespace engine
