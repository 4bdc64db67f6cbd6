#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Math.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

// The physics settings of the game and the queries against the current world's colliders.
// Settings are process-wide (they come from the build settings at start-up); queries run on
// World::Current() and see every collider where its transform is at the moment of the query.
class Physics {
public:
    static constexpr int32_t DefaultLayer = 0;
    static constexpr int32_t IgnoreRaycastLayer = 2;
    static constexpr int32_t AllLayers = ~0;
    static constexpr int32_t DefaultRaycastLayers = ~(1 << IgnoreRaycastLayer);
    // Rays longer than this are cut here: beyond it single precision cannot place a hit anyway.
    static constexpr float MaxQueryDistance = 100000.0f;

    // --- settings
    static Vector3 Gravity();
    static void SetGravity(const Vector3& gravity);
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool value);

    // Names layers 0.. in order; empty strings leave a layer unnamed. More than 32 names, or one
    // name given to two layers, is refused with ArgumentError and changes nothing.
    static void SetLayerNames(std::span<const std::string> names);
    static void SetLayerName(int32_t layer, std::string name);

    // The collision matrix: whether colliders on the two layers see each other at all (contacts,
    // trigger events). Symmetric; every pair collides until told otherwise.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);

    // Back to the start-up state: gravity (0, -9.81, 0), every layer pair colliding, queries
    // hitting triggers, the built-in layer names only.
    static void ResetSettings();

    // --- queries
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
                        float maxDistance = Math::Infinity, int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = Math::Infinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Math::Infinity,
                        int32_t layerMask = DefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // Every collider that touches the sphere, each once, in no promised order. The vector is
    // cleared first; the count is returned.
    static std::size_t OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results,
                                     int32_t layerMask = AllLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // The same into a caller's buffer: at most results.size() colliders, no allocation.
    static std::size_t OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                             int32_t layerMask = AllLayers,
                                             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

    // The point of the collider nearest to point (point itself when it is inside).
    static Vector3 ClosestPoint(const Vector3& point, const Collider& collider);

    // Pushes moved transforms into the physics world now (queries and fixed steps do it anyway).
    static void SyncTransforms();

    // --- used by the physics world
    static bool LayersCollide(int32_t layer1, int32_t layer2) {
        return (_matrix[layer1 & 31] & (1u << (layer2 & 31))) != 0;
    }
    // Bumped whenever the collision matrix changes, so worlds re-filter their pairs.
    static uint32_t MatrixRevision() { return _matrixRevision; }

private:
    static uint32_t _matrix[32];
    static uint32_t _matrixRevision;
};

}  // namespace engine
