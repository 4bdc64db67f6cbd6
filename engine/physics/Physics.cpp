/*
 * Holds the process-wide gravity, trigger setting, layer names and collision matrix, and answers
 * ray and sphere queries through Bullet. A query checks its arguments, brings the current world up
 * to date through QueryState, then hands Bullet a callback that filters candidates with Accepts
 * and maps them back to colliders. Queries filter by the caller's mask and the trigger setting,
 * not by the matrix; a changed matrix is announced through its revision counter. A hook registered
 * during static initialisation fills the names and the matrix from the build settings.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/content/BuildSettings.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/LayerTable.h"
#include "engine/physics/internal/PhysicsState.h"

namespace engine {

using namespace physics_detail;

namespace {

// The layer table of the build is the one physics and the game's layer masks use; every pair the
// build does not name collides.
const bool RegisteredBuildSettingsHook = [] {
    BuildSettings::AddApplyHook([](const BuildSettings& settings, World&) {
        // All 32 entries start blank, so layers the build does not name lose any earlier name, the
        // built-in ones included.
        std::vector<std::string> names(32);
        for (const BuildSettings::Layer& l : settings.Layers()) names[static_cast<std::size_t>(l.index)] = l.name;
        Physics::SetLayerNames(names);
        // Pairs ignored by earlier settings are cleared before the new ones are applied; the other
        // order would wipe out the new ones. Starting b at a is enough because
        // IgnoreLayerCollision writes both directions.
        for (int32_t a = 0; a < 32; ++a)
            for (int32_t b = a; b < 32; ++b) Physics::IgnoreLayerCollision(a, b, false);
        for (const auto& [a, b] : settings.IgnoredCollisions()) Physics::IgnoreLayerCollision(a, b, true);
    });
    return true;
}();

constexpr Vector3 DefaultGravity{0.0f, -9.81f, 0.0f};
Vector3 gGravity = DefaultGravity;
bool gQueriesHitTriggers = true;

void CheckLayer(int32_t layer, const char* what) {
    if (layer < 0 || layer > 31)
        throw ArgumentOutOfRangeError(std::string(what) + " must be a layer from 0 to 31, not " +
                                      std::to_string(layer) + ".");
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool HitsTriggers(QueryTriggerInteraction triggers) {
    // Only UseGlobal reads the global flag; an explicit choice overrides it, and any value other
    // than Collide leaves triggers out.
    return triggers == QueryTriggerInteraction::UseGlobal ? gQueriesHitTriggers
                                                          : triggers == QueryTriggerInteraction::Collide;
}

State& QueryState() {
    State& s = PhysicsWorld::Of(World::Current()).GetState();
    // Moved transforms reach the physics world before the query runs; without this it would test
    // colliders where they stood at the last flush.
    s.Flush();
    return s;
}

bool Accepts(const ColliderSlot& slot, int32_t layerMask, bool triggers) {
    if (slot.collider->IsTrigger() && !triggers) return false;
    return LayerMask(layerMask).Contains(slot.owner->Layer());
}

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, int32_t mask, bool hitTriggers)
        : ClosestRayResultCallback(from, to), layerMask(mask), triggers(hitTriggers) {}

    // Bullet asks this for each object before the exact ray test, so a lone collider with the
    // wrong layer or trigger state is dropped cheaply.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const Carrier* c = CarrierOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (c == nullptr) return false;
        if (c->single != nullptr) return Accepts(*c->single, layerMask, triggers);
        // A body's colliders are judged one by one as the ray reaches them.
        return c->body != nullptr && !c->body->children.empty();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const Carrier* c = CarrierOf(result.m_collisionObject);
        // The triangle index tells which child of a body was hit; -1 stands for a hit that came
        // without shape information.
        const int index = result.m_localShapeInfo != nullptr ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderSlot* s = c != nullptr ? SlotAt(*c, index) : nullptr;
        // Returning the current fraction unchanged keeps the ray's reach, so a rejected collider
        // does not hide one behind it. With a best hit at 0.8, a rejected one at 0.3 still leaves
        // 0.8 to beat.
        if (s == nullptr || !Accepts(*s, layerMask, triggers)) return m_closestHitFraction;
        // The base class remembers only the collision object, which may carry several colliders,
        // so the collider is kept here. It is replaced together with the closest fraction, so both
        // describe the same hit.
        slot = s;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    int32_t layerMask;
    bool triggers;
    ColliderSlot* slot = nullptr;
};

// Collects the colliders whose boxes the sphere's box touches and keeps those the sphere reaches.
struct SphereCallback : btBroadphaseAabbCallback {
    SphereCallback(const Vector3& c, float r, int32_t mask, bool hitTriggers, std::span<Collider*> out)
        : center(c), radius(r), layerMask(mask), triggers(hitTriggers), results(out) {}

    bool process(const btBroadphaseProxy* proxy) override {
        const Carrier* c = CarrierOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (c == nullptr) return true;
        if (c->single != nullptr) {
            Consider(*c->single);
        } else if (c->body != nullptr) {
            // A body has one box around all its colliders, so each child is tested by itself.
            for (ColliderSlot* s : c->body->children) Consider(*s);
        }
        return true;
    }

    void Consider(ColliderSlot& s) {
        if (!Accepts(s, layerMask, triggers)) return;
        // ClosestPoint gives back the centre when it lies inside the volume, so the distance is
        // then 0 and even a sphere of radius 0 counts as touching.
        const Vector3 nearest = s.collider->ClosestPoint(center);
        if ((nearest - center).SqrMagnitude() > radius * radius) return;
        // total goes on counting after the buffer is full, while count stops at its size: 20
        // touching colliders and 16 places give total 20 and count 16. OverlapSphere uses the
        // difference to size its second pass.
        ++total;
        if (count < results.size()) results[count++] = s.collider;
    }

    Vector3 center;
    float radius;
    int32_t layerMask;
    bool triggers;
    std::span<Collider*> results;
    std::size_t count = 0;
    std::size_t total = 0;
};

}  // namespace

namespace physics_detail {

std::array<std::string, 32>& LayerNames() {
    // A local static is built on first use, so the table is ready even for code that runs during
    // static initialisation.
    static std::array<std::string, 32> names = [] {
        std::array<std::string, 32> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[5] = "UI";
        return n;
    }();
    return names;
}

void ResetLayerNames() {
    auto& names = LayerNames();
    names = {};
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[5] = "UI";
}

}  // namespace physics_detail

// Bit b of row a says whether layers a and b collide. The matrix must stay symmetric, since
// LayersCollide reads only one of the two rows.
uint32_t Physics::_matrix[32] = {
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
    ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u, ~0u,
};
uint32_t Physics::_matrixRevision = 0;

Vector3 Physics::Gravity() { return gGravity; }

void Physics::SetGravity(const Vector3& gravity) {
    if (!Finite(gravity)) throw ArgumentOutOfRangeError("Gravity must be finite.");
    gGravity = gravity;
}

bool Physics::QueriesHitTriggers() { return gQueriesHitTriggers; }
void Physics::SetQueriesHitTriggers(bool value) { gQueriesHitTriggers = value; }

void Physics::SetLayerNames(std::span<const std::string> names) {
    if (names.size() > 32)
        throw ArgumentError("There are 32 layers; " + std::to_string(names.size()) + " names were given.");
    // The whole list is checked before the table is touched, so a refused list changes nothing.
    // Blank names are skipped because several layers may be unnamed.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[j] == names[i])
                throw ArgumentError("The layer name \"" + names[i] + "\" is given to layers " + std::to_string(i) +
                                    " and " + std::to_string(j) + ".");
    }
    auto& table = LayerNames();
    // Cleared first, so a list shorter than 32 leaves the remaining layers unnamed.
    table = {};
    std::copy(names.begin(), names.end(), table.begin());
}

void Physics::SetLayerName(int32_t layer, std::string name) {
    CheckLayer(layer, "A named layer");
    auto& table = LayerNames();
    if (!name.empty()) {
        for (int32_t i = 0; i < 32; ++i)
            if (i != layer && table[static_cast<std::size_t>(i)] == name)
                throw ArgumentError("The layer name \"" + name + "\" already names layer " + std::to_string(i) + ".");
    }
    table[static_cast<std::size_t>(layer)] = std::move(name);
}

void Physics::IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore) {
    CheckLayer(layer1, "The first layer");
    CheckLayer(layer2, "The second layer");
    // Ignoring layers 3 and 5 clears bit 5 (32) in row 3 and bit 3 (8) in row 5. With the same
    // layer twice, both steps touch the same bit and the result still holds.
    const uint32_t bit1 = 1u << layer1;
    const uint32_t bit2 = 1u << layer2;
    const uint32_t before1 = _matrix[layer1];
    const uint32_t before2 = _matrix[layer2];
    if (ignore) {
        _matrix[layer1] &= ~bit2;
        _matrix[layer2] &= ~bit1;
    } else {
        _matrix[layer1] |= bit2;
        _matrix[layer2] |= bit1;
    }
    // The revision moves only on a real change, so repeating a setting does not make worlds filter
    // their pairs again.
    if (before1 != _matrix[layer1] || before2 != _matrix[layer2]) ++_matrixRevision;
}

bool Physics::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) {
    CheckLayer(layer1, "The first layer");
    CheckLayer(layer2, "The second layer");
    return !LayersCollide(layer1, layer2);
}

void Physics::ResetSettings() {
    gGravity = DefaultGravity;
    gQueriesHitTriggers = true;
    bool changed = false;
    for (uint32_t& row : _matrix) {
        // Must look at the row before it is overwritten; a matrix already at its defaults keeps
        // its revision.
        changed = changed || row != ~0u;
        row = ~0u;
    }
    if (changed) ++_matrixRevision;
    ResetLayerNames();
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
                      int32_t layerMask, QueryTriggerInteraction triggers) {
    // Unusable input is a miss, not an error, and hit stays untouched. The negated test also turns
    // away a NaN distance.
    if (!Finite(origin) || !Finite(direction) || !(maxDistance > 0.0f)) return false;
    const Vector3 dir = direction.Normalized();
    if (dir == Vector3::Zero()) return false;
    State& s = QueryState();
    // The default distance is infinite, and infinity times a zero component of dir would be NaN;
    // the cut keeps the ray's end finite.
    const float distance = std::min(maxDistance, MaxQueryDistance);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * distance);
    RayCallback callback(from, to, layerMask, HitsTriggers(triggers));
    s.world.rayTest(from, to, callback);
    if (!callback.hasHit() || callback.slot == nullptr) return false;
    hit.point = FromBt(callback.m_hitPointWorld);
    hit.normal = FromBt(callback.m_hitNormalWorld).Normalized();
    // The fraction runs along the shortened ray, so it is scaled by distance and not by
    // maxDistance: 0.25 of a 40-unit ray is 10.
    hit.distance = callback.m_closestHitFraction * distance;
    hit.collider = callback.slot->collider;
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, int32_t layerMask,
                      QueryTriggerInteraction triggers) {
    return Raycast(ray.origin, ray.direction, hit, maxDistance, layerMask, triggers);
}

namespace {

// Fills results and returns how many colliders the sphere touches (which may be more).
std::size_t Overlap(const Vector3& center, float radius, std::span<Collider*> results, int32_t layerMask,
                    QueryTriggerInteraction triggers, std::size_t& written) {
    if (!Finite(center) || !(radius >= 0.0f) || !std::isfinite(radius))
        throw ArgumentOutOfRangeError(
            "An overlap sphere needs a finite centre and a finite radius that is not negative.");
    State& s = QueryState();
    SphereCallback callback(center, radius, layerMask, HitsTriggers(triggers), results);
    const btVector3 r(radius, radius, radius);
    // The broadphase keeps the boxes of sleeping and static objects too, so nothing is missed.
    s.broadphase.aabbTest(ToBt(center) - r, ToBt(center) + r, callback);
    written = callback.count;
    return callback.total;
}

}  // namespace

std::size_t Physics::OverlapSphere(const Vector3& center, float radius, std::vector<Collider*>& results,
                                   int32_t layerMask, QueryTriggerInteraction triggers) {
    // The vector's spare capacity becomes the first buffer, with at least 16 places, so a caller
    // who reuses one vector seldom needs a new allocation.
    results.resize(std::max<std::size_t>(results.capacity(), 16));
    std::size_t written = 0;
    std::size_t total = Overlap(center, radius, results, layerMask, triggers, written);
    // The first pass ran out of room but counted everything, so a second pass with exactly that
    // many places gets all of them.
    if (total > results.size()) {
        results.resize(total);
        total = Overlap(center, radius, results, layerMask, triggers, written);
    }
    // Cuts off the places that were not filled, including what the caller's vector held before.
    results.resize(written);
    return written;
}

std::size_t Physics::OverlapSphereNonAlloc(const Vector3& center, float radius, std::span<Collider*> results,
                                           int32_t layerMask, QueryTriggerInteraction triggers) {
    std::size_t written = 0;
    // The total is dropped, so a completely filled buffer does not tell the caller whether more
    // colliders touched the sphere.
    Overlap(center, radius, results, layerMask, triggers, written);
    return written;
}

Vector3 Physics::ClosestPoint(const Vector3& point, const Collider& collider) { return collider.ClosestPoint(point); }

void Physics::SyncTransforms() {
    // Does nothing when Find gives no physics world.
    if (PhysicsWorld* world = PhysicsWorld::Find()) world->GetState().Flush();
}

Rigidbody* RaycastHit::GetRigidbody() const { return collider != nullptr ? collider->AttachedRigidbody() : nullptr; }

Transform* RaycastHit::GetTransform() const { return collider != nullptr ? &collider->GetTransform() : nullptr; }

}  // namespace engine
