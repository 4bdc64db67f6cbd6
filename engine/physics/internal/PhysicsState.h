#pragma once

// The Bullet side of the physics module. Only the module's own .cpp files include this header;
// everything public speaks engine types.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/TransformFeed.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {
class Collider;
class Rigidbody;
class SceneObject;
class Transform;
class PhysicsWorld;
}  // namespace engine

namespace engine::physics_detail {

inline btVector3 ToBt(const Vector3& v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Our quaternions and Bullet's use the same component formula; only the handedness of the space
// they are read in differs, and both sides read the same numbers.
inline btQuaternion ToBt(const Quaternion& q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// What a Bullet object stands for when the broadphase pairs it.
enum class CarrierKind : uint8_t {
    Static,     // a collider without a body that has not moved since it joined
    Moving,     // a collider without a body moved by code, or a trigger riding on a body
    Kinematic,  // a kinematic rigid body
    Dynamic,    // a dynamic rigid body
    Character,  // a character controller's capsule
};

struct ColliderSlot;
struct BodyRecord;

// One Bullet object in the world, with what the pair filter and the contact callbacks need.
struct Carrier {
    std::unique_ptr<btRigidBody> object;
    CarrierKind kind = CarrierKind::Static;
    bool trigger = false;
    bool inWorld = false;
    bool woken = false;  // a static carrier kept awake for its first scan
    int32_t layer = 0;
    uint32_t addedAt = 0;            // State::scans when it last entered the world
    const void* group = nullptr;     // carriers of one rigid body never pair with each other
    ColliderSlot* single = nullptr;  // a standalone collider's carrier
    BodyRecord* body = nullptr;      // a rigid body's carrier (its colliders are compound children)

    bool Moves() const { return kind != CarrierKind::Static; }
    bool IsDynamic() const { return kind == CarrierKind::Dynamic; }
};

// A collider that is in the physics world.
struct ColliderSlot {
    Collider* collider = nullptr;
    Transform* transform = nullptr;
    SceneObject* owner = nullptr;
    int32_t id = 0;                // the collider's instance id: orders trigger pairs
    BodyRecord* body = nullptr;    // the rigid body it rides on, if any
    int32_t childIndex = -1;       // its place in the body's compound (solid colliders)
    std::unique_ptr<Carrier> own;  // its own Bullet object (no body, triggers, controllers)
    // The carrier of its last build, emptied: a rebuild (a piece shrinking rebuilds every frame)
    // takes it instead of making a new one.
    std::unique_ptr<Carrier> spare;
    std::unique_ptr<btCollisionShape> shape;
    Vector3 builtScale;
    btTransform local = btTransform::getIdentity();  // placement relative to the body
    std::size_t index = 0;                           // in State::slots and State::slotSync
    // Where its transform stood when the collider joined: a first build somewhere else means code
    // moved it after joining, which makes it a moving collider like any later move does.
    uint64_t joinedVersion = 0;
    btTransform joinedAt = btTransform::getIdentity();
    bool built = false;   // built at least once since it joined
    bool pending = true;  // waits for State::Flush to (re)build it
    bool controller = false;
    bool hasVolume = false;
};

// A rigid body in the physics world.
struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    Transform* transform = nullptr;
    SceneObject* owner = nullptr;
    Carrier carrier;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // the shape while no solid collider rides on it
    std::vector<ColliderSlot*> children;         // by compound child index
    std::vector<ColliderSlot*> triggers;         // trigger colliders riding on it
    std::size_t index = 0;                       // in State::bodies and State::bodySync
    float appliedDamping[2] = {-1.0f, -1.0f};
    float dampingStep = 0.0f;
    float maxDepenetration = 0.0f;
    bool massDirty = true;
};

enum PairSide : uint8_t { SideA = 1, SideB = 2 };
enum class PairState : uint8_t { Entering, Inside, Exiting, Dead };

// A trigger pair: a is told first (the trigger side; for two triggers the older collider).
struct TriggerPair {
    uint64_t key = 0;
    ColliderSlot* a = nullptr;
    ColliderSlot* b = nullptr;
    PairState state = PairState::Entering;
    uint8_t entered = 0;  // which sides have heard the enter (and so will hear the exit)
    // The Bullet objects the pair was last seen on; valid while State::structure is unchanged.
    const btCollisionObject* objectA = nullptr;
    const btCollisionObject* objectB = nullptr;
    uint32_t structure = 0;
};

// Caps the push-out speed of bodies that ask for it before the solver applies it.
class DepenetrationSolver : public btSequentialImpulseConstraintSolver {
public:
    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                           const btContactSolverInfo& info) override;
};

class PairFilter : public btOverlapFilterCallback {
public:
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
};

inline Carrier* CarrierOf(const btCollisionObject* object) {
    return object != nullptr ? static_cast<Carrier*>(object->getUserPointer()) : nullptr;
}
// The collider behind a contact on a carrier: its own, or the compound child at index.
ColliderSlot* SlotAt(const Carrier& carrier, int index);
bool PairWanted(const Carrier& a, const Carrier& b);

// What the per-step check reads, packed together: most entries are unchanged from step to step.
struct SyncEntry {
    const Transform* transform = nullptr;
    const SceneObject* owner = nullptr;
    uint64_t version = ~uint64_t{0};  // transform version when last synchronised
    int32_t layer = 0;
    // A solid collider on its body's own object: the body's entry speaks for it.
    bool followsBody = false;
};

struct State {
    State();
    ~State();

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    DepenetrationSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderSlot>> slots;
    std::vector<SyncEntry> slotSync;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::vector<SyncEntry> bodySync;
    std::vector<Carrier*> wokenStatics;
    std::size_t dynamicBodies = 0;
    uint32_t scans = 1;
    uint32_t structure = 1;     // bumped whenever a Bullet object joins or leaves or a compound changes
    bool anyMassDirty = false;  // some body's mass properties wait for the next Flush (MarkMassDirty)
    std::size_t pendingEvents = 0;
    std::size_t deadPairs = 0;
    std::vector<ColliderSlot*> pending;

    // Which transforms moved since the last check, so a step looks only at what changed; the
    // world's core keeps the list as transforms move (made with the first collider or body).
    std::unique_ptr<TransformFeed> feed;
    struct Watchers {
        std::vector<BodyRecord*> bodies;
        std::vector<ColliderSlot*> slots;
    };
    std::unordered_map<const Transform*, Watchers> watchers;
    std::vector<Transform*> changed;  // scratch: what the feed handed over
    std::vector<std::size_t> changedBodies;
    std::vector<std::size_t> changedSlots;

    std::vector<TriggerPair> pairs;  // sorted by key
    std::vector<TriggerPair> nextPairs;
    std::vector<TriggerPair> found;
    int dispatchDepth = 0;

    Vector3 gravity;
    uint32_t matrixRevision = 0;
    float lastStep = 0.0f;

    // Builds pending colliders and picks up moved transforms: what a query or a step needs first.
    void Flush();
    void SyncTransforms();
    void SyncBody(std::size_t index);
    void SyncSlot(std::size_t index);
    void Watch(Transform& transform, BodyRecord* body, ColliderSlot* slot);
    void Unwatch(Transform& transform, BodyRecord* body, ColliderSlot* slot);
    void Build(ColliderSlot& slot);
    void Detach(ColliderSlot& slot);
    void AddCarrier(Carrier& carrier, int32_t collisionFlags);
    void RemoveCarrier(Carrier& carrier);
    void Refilter(Carrier& carrier);
    void UpdateMass(BodyRecord& body);
    void MarkMassDirty(BodyRecord& body) {
        body.massDirty = true;
        anyMassDirty = true;
    }
    void ApplyBodySettings(BodyRecord& body, float step);
    void PlaceStandalone(ColliderSlot& slot);
    void PromoteToMoving(ColliderSlot& slot);
    BodyRecord* ResolveBody(const ColliderSlot& slot) const;
    void MarkPending(ColliderSlot& slot);
    void WriteBack();
    void ScanTriggers();
    bool PairFrozen(const TriggerPair& p) const;
    void MergePairs(std::size_t i, std::size_t j);
    void DispatchTriggers();
    void EndPairs(ColliderSlot& slot, bool destroying);
    void Deliver(Collider& receiver, Collider& other, bool enter);
    void RefilterAll();
    SyncEntry& Entry(const ColliderSlot& slot) { return slotSync[slot.index]; }
    SyncEntry& Entry(const BodyRecord& body) { return bodySync[body.index]; }
    bool Frozen(const ColliderSlot& slot) const;
};

// A Bullet shape for a collider's volume as it stands now (null when it has none).
std::unique_ptr<btCollisionShape> BuildShape(const Collider& collider, Vector3& scaleOut);
// Where a collider's volume stands in the world, as a Bullet transform.
btTransform WorldPlacement(const Collider& collider);

}  // namespace engine::physics_detail
