/*
 * Keeps a Bullet world in step with the scene's colliders and rigidbodies, and turns its contacts
 * into trigger enter and exit hooks. Registering queues a collider; Flush later builds it either
 * as a child of its rigidbody's compound shape or as a Bullet object of its own. A fixed step
 * flushes pending builds and moved transforms, simulates and writes dynamic bodies back to their
 * transforms, then compares this step's overlaps with the remembered pairs. Transform versions
 * tell moves made by code from the simulation's own writes. Carriers link Bullet objects back to
 * colliders, and the slot and body lists run parallel to their sync lists, index for index.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsHeap.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsState.h"

namespace engine {

using namespace physics_detail;

namespace physics_detail {

namespace {

// Contacts take their friction and bounce from the two colliders' materials. Bullet only offers
// per-object values; this callback sees the compound child, so each collider keeps its own.
bool OnContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int /*part0*/, int index0,
                    const btCollisionObjectWrapper* wrap1, int /*part1*/, int index1) {
    // An object without a carrier leaves the combined values Bullet has already worked out.
    const Carrier* c0 = CarrierOf(wrap0->getCollisionObject());
    const Carrier* c1 = CarrierOf(wrap1->getCollisionObject());
    if (c0 == nullptr || c1 == nullptr) return true;
    // The index is the compound child that was hit. It must match the order of the body's collider
    // list, which Build and Detach maintain.
    const ColliderSlot* s0 = SlotAt(*c0, index0);
    const ColliderSlot* s1 = SlotAt(*c1, index1);
    const PhysicMaterial& m0 = s0 != nullptr ? s0->collider->EffectiveMaterial() : PhysicMaterial::Default();
    const PhysicMaterial& m1 = s1 != nullptr ? s1->collider->EffectiveMaterial() : PhysicMaterial::Default();
    // Bullet has one friction value per contact point, and the dynamic friction is the one that
    // goes in.
    point.m_combinedFriction =
        PhysicMaterial::Combine(m0.DynamicFriction(), m0.FrictionCombine(), m1.DynamicFriction(), m1.FrictionCombine());
    point.m_combinedRestitution =
        PhysicMaterial::Combine(m0.Bounciness(), m0.BounceCombine(), m1.Bounciness(), m1.BounceCombine());
    return true;
}

// The order of the two ids doesn't matter: 7 and 3 give the same key as 3 and 7, (3 << 32) | 7.
// Pair lists are sorted by this key, so two of them can be merged in one walk.
uint64_t PairKey(int32_t a, int32_t b) {
    const auto lo = static_cast<uint32_t>(std::min(a, b));
    const auto hi = static_cast<uint32_t>(std::max(a, b));
    return (static_cast<uint64_t>(lo) << 32) | hi;
}

// A solid collider riding on a body has no carrier of its own, so it counts as solid here.
bool IsTriggerSlot(const ColliderSlot& s) { return s.own != nullptr && s.own->trigger; }

// The position limit is squared, so it stands for 1e-6 units. The quaternions q and -q are the
// same rotation, hence the absolute value of the dot product; the angle let through is a little
// under a thousandth of a radian.
bool SamePlacement(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > 1e-12f) return false;
    const btQuaternion qa = a.getRotation();
    const btQuaternion qb = b.getRotation();
    return std::fabs(qa.dot(qb)) > 1.0f - 1e-7f;
}

}  // namespace

// Finds the collider behind a contact. A standalone object ignores the index. On a body, an index
// outside the list still resolves when there is just one child; with several it would be ambiguous
// and gives null.
ColliderSlot* SlotAt(const Carrier& carrier, int index) {
    if (carrier.single != nullptr) return carrier.single;
    if (carrier.body == nullptr) return nullptr;
    const auto& children = carrier.body->children;
    if (index >= 0 && static_cast<std::size_t>(index) < children.size())
        return children[static_cast<std::size_t>(index)];
    return children.size() == 1 ? children[0] : nullptr;
}

// Decides whether two objects may form a pair at all. Bullet asks when boxes start to overlap and
// then keeps the pair, so a change to anything read here needs a Refilter to take effect.
bool PairWanted(const Carrier& a, const Carrier& b) {
    // Build and Register give a rigidbody and the triggers below it the same group, so parts of
    // one body never meet each other.
    if (a.group != nullptr && a.group == b.group) return false;
    if (!a.Moves() && !b.Moves()) return false;
    // Two solids that are both not dynamic cannot push each other: a kinematic lift against a
    // static wall makes no pair. If one side is a trigger the pair is kept, because the overlap
    // itself is reported.
    if (!a.trigger && !b.trigger && !a.IsDynamic() && !b.IsDynamic()) return false;
    // Without solid children a body holds just its placeholder sphere, which must touch nothing.
    if (a.body != nullptr && a.body->children.empty()) return false;
    if (b.body != nullptr && b.body->children.empty()) return false;
    return Physics::LayersCollide(a.layer, b.layer);
}

// With this callback installed Bullet skips its own group and mask test, which is why AddCarrier
// can pass AllFilter for both. Objects without a carrier may pair with anything.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    const Carrier* a = CarrierOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
    const Carrier* b = CarrierOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
    if (a == nullptr || b == nullptr) return true;
    return PairWanted(*a, *b);
}

// Limits how fast overlapping bodies are pushed apart. It has to run before the base class
// finishes, since that is where the push velocity is applied to the bodies.
btScalar DepenetrationSolver::solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int numBodies,
                                                            const btContactSolverInfo& info) {
    for (int i = 0; i < m_tmpSolverBodyPool.size(); ++i) {
        btSolverBody& sb = m_tmpSolverBodyPool[i];
        if (sb.m_originalBody == nullptr) continue;
        const Carrier* carrier = CarrierOf(sb.m_originalBody);
        if (carrier == nullptr || carrier->body == nullptr) continue;
        const float cap = carrier->body->maxDepenetration;
        // An infinite cap means no limit.
        if (!std::isfinite(cap)) continue;
        const btScalar speed = sb.m_pushVelocity.length();
        // Scales the length and keeps the direction: a cap of 3 against a speed of 12 multiplies
        // by 0.25. A speed of zero never exceeds a cap of zero, so nothing is divided by zero.
        if (speed > cap) sb.m_pushVelocity *= cap / speed;
    }
    return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, numBodies, info);
}

// ---------------------------------------------------------------- state

State::State() {
    PhysicsHeap::Install();  // normally done before main already
    // Installed while the world is still empty, so no pair is made without being asked about.
    world.getPairCache()->setOverlapFilterCallback(&filter);
    // Static colliders keep their boxes until we move them; only awake objects are refreshed.
    world.setForceUpdateAllAabbs(false);
    // Kept as a copy so that Simulate can notice a change and pass it on.
    gravity = Physics::Gravity();
    world.setGravity(ToBt(gravity));
    matrixRevision = Physics::MatrixRevision();
    // A starting value; Simulate sets the count again before it steps.
    world.getSolverInfo().m_numIterations = 6;
    // This is one global pointer for the whole process, shared by all worlds. Bullet calls it just
    // for contacts where an object carries CF_CUSTOM_MATERIAL_CALLBACK.
    gContactAddedCallback = &OnContactAdded;
    pairs.reserve(64);
    nextPairs.reserve(64);
    found.reserve(64);
}

// Objects leave the Bullet world before any member is destroyed, so the world never holds a
// pointer to a freed object.
State::~State() {
    for (auto& slot : slots)
        if (slot->own && slot->own->inWorld) RemoveCarrier(*slot->own);
    for (auto& body : bodies)
        if (body->carrier.inWorld) RemoveCarrier(body->carrier);
}

// The flags go in before addRigidBody because Bullet reads them on joining: they decide whether
// the object is put to sleep as static and whether it receives the world's gravity.
void State::AddCarrier(Carrier& carrier, int32_t collisionFlags) {
    carrier.object->setCollisionFlags(collisionFlags);
    world.addRigidBody(carrier.object.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    carrier.inWorld = true;
    // An object whose mark equals the current scan count has not been through a scan yet, and
    // Frozen does not treat it as asleep.
    carrier.addedAt = scans;
    // A new structure number tells PairFrozen that object pointers cached in older pairs may no
    // longer be valid.
    ++structure;
    // Bullet puts static objects to sleep at once, and two sleepers are never tested against each
    // other: a static collider that joins next to a sleeping body stays awake for one step.
    if (carrier.kind == CarrierKind::Static && !carrier.woken) {
        // The tag is forced because the object has just been put to sleep; ScanTriggers puts it
        // back to sleep at its end.
        carrier.object->forceActivationState(ACTIVE_TAG);
        carrier.woken = true;
        wokenStatics.push_back(&carrier);
    }
}

// May be called for a carrier that is not in the world. The Bullet object itself survives, so the
// same carrier can be added again.
void State::RemoveCarrier(Carrier& carrier) {
    if (carrier.woken) {
        // The list holds plain pointers, so an entry must not outlive its carrier's stay in the
        // world.
        std::erase(wokenStatics, &carrier);
        carrier.woken = false;
    }
    if (!carrier.inWorld) return;
    ++structure;
    world.removeRigidBody(carrier.object.get());
    carrier.inWorld = false;
}

// Removing and re-adding the object drops its pairs and makes the broadphase put them to
// PairFilter again. The new layer or kind must already be stored on the carrier.
void State::Refilter(Carrier& carrier) {
    if (!carrier.inWorld) return;
    const int flags = carrier.object->getCollisionFlags();
    const int activation = carrier.object->getActivationState();
    RemoveCarrier(carrier);
    AddCarrier(carrier, flags);
    // Re-added objects must be awake for one scan, or two sleepers would keep a stale pair.
    if (carrier.kind != CarrierKind::Static) {
        // The old state comes back before the wake-up, since states that forbid sleeping are ones
        // that activate leaves alone.
        carrier.object->forceActivationState(activation);
        carrier.object->activate(true);
    }
    // Joining the world can give a dynamic object the world's gravity, so a body that opted out
    // gets its zero back.
    if (carrier.body != nullptr && carrier.IsDynamic() && carrier.body->rigidbody != nullptr &&
        !carrier.body->rigidbody->UseGravity())
        carrier.object->setGravity(btVector3(0, 0, 0));
}

void State::RefilterAll() {
    for (auto& slot : slots)
        if (slot->own) Refilter(*slot->own);
    for (auto& body : bodies) Refilter(body->carrier);
}

// Queues a slot at most once and builds nothing, so several changes before the next Flush cost a
// single rebuild.
void State::MarkPending(ColliderSlot& slot) {
    if (slot.pending) return;
    slot.pending = true;
    pending.push_back(&slot);
}

// The nearest registered rigidbody wins, starting at the collider's own object and going up
// through the parents. One whose record is already cleared is passed over, which is how colliders
// fall back to an outer body during Unregister. Character controllers stand alone even below a
// body.
BodyRecord* State::ResolveBody(const ColliderSlot& slot) const {
    if (slot.controller) return nullptr;
    const ComponentTypeInfo* rigidbodyType = &TypeInfoOf<Rigidbody>();
    for (const Transform* t = slot.transform; t != nullptr; t = t->Parent()) {
        const SceneObject& o = t->Owner();
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            const Component& c = o.ComponentAt(i);
            // The type is compared by address, so the exact type must match before the cast below
            // is made.
            if (&c.TypeInfo() != rigidbodyType || !c.IsAlive()) continue;
            const auto& rb = static_cast<const Rigidbody&>(c);
            if (rb._record != nullptr) return rb._record;
        }
    }
    return nullptr;
}

namespace {

// The placement as seen from the body: with an unrotated body at x = 10 and a collider at x = 12,
// the result is x = 2. The body's scale is not part of it.
btTransform RelativeTo(const Transform& body, const btTransform& world) {
    const btTransform bodyWorld(ToBt(body.Rotation()), ToBt(body.Position()));
    return bodyWorld.inverse() * world;
}

}  // namespace

// Takes a collider out of Bullet, whether it has its own object or is a child of a body, and does
// nothing there if it has neither. Afterwards it has no body and no child index, which is the
// state Build starts from.
void State::Detach(ColliderSlot& slot) {
    if (slot.own) {
        // The object has to leave the world before it is freed. The emptied carrier is kept as a
        // spare, so the next build need not allocate one.
        RemoveCarrier(*slot.own);
        slot.own->object.reset();  // the Bullet object goes now, as it always did
        slot.spare = std::move(slot.own);
        if (slot.body != nullptr) std::erase(slot.body->triggers, &slot);
    } else if (slot.body != nullptr && slot.childIndex >= 0) {
        BodyRecord& body = *slot.body;
        ++structure;
        const auto index = static_cast<std::size_t>(slot.childIndex);
        // Bullet fills the hole with the last child; the list of colliders does the same.
        body.compound->removeChildShapeByIndex(slot.childIndex);
        // With children A, B, C, detaching A leaves C, B, and C's child index becomes 0. If the
        // slot is itself the last one, the assignments change nothing that matters and the pop
        // removes it.
        ColliderSlot* last = body.children.back();
        body.children[index] = last;
        last->childIndex = slot.childIndex;
        body.children.pop_back();
        btRigidBody& object = *body.carrier.object;
        // A Bullet object needs some shape, so an emptied body goes back to its placeholder
        // sphere. PairWanted keeps it from touching anything.
        if (body.children.empty()) object.setCollisionShape(body.placeholder.get());
        // Cached collision data for this object still refers to the old children and their
        // numbering, so it is thrown away and made afresh.
        if (object.getBroadphaseHandle() != nullptr)
            world.getPairCache()->cleanProxyFromPairs(object.getBroadphaseHandle(), &dispatcher);
        if (body.carrier.inWorld) world.updateSingleAabb(&object);
        MarkMassDirty(body);
    }
    slot.body = nullptr;
    slot.childIndex = -1;
    Entry(slot).followsBody = false;
}

// Serves first builds and rebuilds alike. It begins with Detach, so the old shape is out of Bullet
// before slot.shape is replaced.
void State::Build(ColliderSlot& slot) {
    Detach(slot);
    slot.pending = false;
    Collider& collider = *slot.collider;
    Entry(slot).layer = slot.owner->Layer();
    slot.shape = BuildShape(collider, slot.builtScale);
    slot.hasVolume = slot.shape != nullptr;
    // Recording the version here keeps SyncSlot from handling the same move a second time.
    Entry(slot).version = slot.transform->Version();
    // A collider without volume stays registered but has no Bullet object, and SyncSlot merely
    // notes its moves.
    if (!slot.hasVolume) return;

    BodyRecord* body = ResolveBody(slot);
    const btTransform placement = WorldPlacement(collider);
    // Solid colliders below a body become part of its compound. Triggers get their own object even
    // there, because contact response is switched off per object.
    if (body != nullptr && !collider.IsTrigger()) {
        slot.body = body;
        slot.local = RelativeTo(*body->transform, placement);
        if (!body->compound) body->compound = std::make_unique<btCompoundShape>(true, 4);
        // Read before the child is added, so it is exactly the index the child is about to get,
        // and the same as its place in the collider list.
        slot.childIndex = body->compound->getNumChildShapes();
        body->compound->addChildShape(slot.local, slot.shape.get());
        body->children.push_back(&slot);
        // A collider on the body's own object moves exactly with it, so SyncSlot can skip it and
        // SyncBody looks after it.
        Entry(slot).followsBody = slot.transform == body->transform;
        ++structure;
        btRigidBody& object = *body->carrier.object;
        if (object.getCollisionShape() != body->compound.get()) object.setCollisionShape(body->compound.get());
        if (object.getBroadphaseHandle() != nullptr)
            world.getPairCache()->cleanProxyFromPairs(object.getBroadphaseHandle(), &dispatcher);
        // A body that had no solid collider paired with nothing: let the broadphase look again.
        if (body->children.size() == 1) Refilter(body->carrier);
        // Boxes of sleeping objects are not refreshed by the step itself, so a changed shape
        // updates its box at once.
        if (body->carrier.inWorld) world.updateSingleAabb(&object);
        MarkMassDirty(*body);
        return;
    }

    // The body is remembered for triggers too: WriteBack uses the list to carry them along, and
    // SyncSlot compares it to notice re-parenting.
    slot.body = body;
    if (body != nullptr) body->triggers.push_back(&slot);
    // A move between joining and the first build is a move like any other: only the place a
    // collider joined at counts as never having moved.
    if (!slot.built && !collider._movedByCode && slot.transform->Version() != slot.joinedVersion &&
        !SamePlacement(slot.joinedAt, btTransform(ToBt(slot.transform->Rotation()), ToBt(slot.transform->Position()))))
        collider._movedByCode = true;
    // From now on moves are noticed by SyncSlot, so the comparison with the joining place is made
    // for the first build alone.
    slot.built = true;
    std::unique_ptr<Carrier> carrier = slot.spare ? std::move(slot.spare) : std::make_unique<Carrier>();
    *carrier = Carrier{};
    carrier->single = &slot;
    carrier->trigger = collider.IsTrigger();
    carrier->layer = Entry(slot).layer;
    // Triggers of one rigidbody share its group; a collider without a body uses its scene object,
    // so two standalone colliders on the same object do not pair.
    carrier->group = body != nullptr ? static_cast<const void*>(body->rigidbody) : static_cast<const void*>(slot.owner);
    // Static is left for a standalone collider that has not been moved. Once moved, later rebuilds
    // keep it out of that kind.
    carrier->kind = slot.controller                              ? CarrierKind::Character
                    : (body != nullptr || collider._movedByCode) ? CarrierKind::Moving
                                                                 : CarrierKind::Static;
    // Zero mass makes Bullet mark the object static, which the flags below undo for kinds that
    // move.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, slot.shape.get());
    carrier->object = std::make_unique<btRigidBody>(info);
    carrier->object->setUserPointer(carrier.get());
    carrier->object->setWorldTransform(placement);
    // Bullet derives a kinematic object's velocity from this transform to the current one. Left at
    // the origin, it would make a freshly built object seem to have raced to its place.
    carrier->object->setInterpolationWorldTransform(placement);
    int flags = carrier->object->getCollisionFlags();
    if (carrier->kind != CarrierKind::Static)
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    // Triggers report contacts without pushing. Solids ask for the contact callback, which mixes
    // in their materials.
    if (carrier->trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    // The carrier changes owner but not address, so the user pointer set above stays valid.
    slot.own = std::move(carrier);
    AddCarrier(*slot.own, flags);
}

// One way only: a static collider moved by code is Moving from then on, through rebuilds too.
// Needs a slot with its own carrier.
void State::PromoteToMoving(ColliderSlot& slot) {
    slot.collider->_movedByCode = true;
    Carrier& carrier = *slot.own;
    if (carrier.kind != CarrierKind::Static) return;
    carrier.kind = CarrierKind::Moving;
    const int flags = (carrier.object->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                      btCollisionObject::CF_KINEMATIC_OBJECT;
    // Bullet sorts objects into static and non-static when they join, and the pair filter reads
    // the kind, so the object has to leave and come back.
    RemoveCarrier(carrier);
    AddCarrier(carrier, flags);
}

// Moves a collider that has its own Bullet object to where its transform now is. Called for moves
// by code and, from WriteBack, for triggers riding on a simulated body.
void State::PlaceStandalone(ColliderSlot& slot) {
    const btTransform placement = WorldPlacement(*slot.collider);
    Entry(slot).version = slot.transform->Version();
    Carrier& carrier = *slot.own;
    // The comparison is with Bullet's placement, which stays put when this returns. Tiny moves
    // therefore add up until they pass the limit instead of being lost.
    if (SamePlacement(placement, carrier.object->getWorldTransform())) return;
    if (carrier.kind == CarrierKind::Static) PromoteToMoving(slot);
    carrier.object->setWorldTransform(placement);
    carrier.object->activate(true);
    world.updateSingleAabb(carrier.object.get());
}

// Needs the current list of children, so Flush calls it after builds and transform changes, which
// are what mark the mass dirty.
void State::UpdateMass(BodyRecord& body) {
    body.massDirty = false;
    btRigidBody& object = *body.carrier.object;
    const Rigidbody& rb = *body.rigidbody;
    if (body.carrier.kind == CarrierKind::Kinematic) {
        // Zero mass raises Bullet's static flag, so the flags must be corrected after this call
        // and not before.
        object.setMassProps(0.0f, btVector3(0, 0, 0));
        object.setCollisionFlags((object.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        btVector3 inertia(0, 0, 0);
        const float mass = rb.Mass();
        if (body.children.empty()) {
            // The formula is 2/5 of mass times radius squared: a mass of 10 gives 0.4 x 10 x 0.25
            // = 1 on each axis.
            const float i = 0.4f * mass * 0.25f;  // a 0.5 m ball: bodies without volume still turn sanely
            inertia.setValue(i, i, i);
        } else {
            // Bullet takes a compound's inertia from its bounding box, so it depends on where the
            // children sit as well as on the mass.
            body.compound->calculateLocalInertia(mass, inertia);
        }
        object.setMassProps(mass, inertia);
        object.setCollisionFlags(object.getCollisionFlags() &
                                 ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
    }
    // The world-space inertia is stored separately and is not refreshed by setMassProps.
    object.updateInertiaTensor();
}

// Works out Bullet's damping values again when a drag or the step length has changed. The step
// counts because the conversion depends on it.
void State::ApplyBodySettings(BodyRecord& body, float step) {
    const Rigidbody& rb = *body.rigidbody;
    if (body.appliedDamping[0] == rb.Drag() && body.appliedDamping[1] == rb.AngularDrag() && body.dampingStep == step)
        return;
    // Bullet scales velocity by (1 - d)^step; we want 1 / (1 + drag x step) per step.
    auto coefficient = [step](float drag) {
        if (drag <= 0.0f || step <= 0.0f) return 0.0f;
        // Drag 2 with a step of 0.02 should keep 1 / 1.04 = 0.9615 per step. Raised to the power
        // 50 that is about 0.141, so the damping is 0.859, and Bullet's 0.141^0.02 gives 0.9615
        // back.
        const float keep = std::pow(1.0f / (1.0f + drag * step), 1.0f / step);
        return std::clamp(1.0f - keep, 0.0f, 1.0f);
    };
    body.carrier.object->setDamping(coefficient(rb.Drag()), coefficient(rb.AngularDrag()));
    body.appliedDamping[0] = rb.Drag();
    body.appliedDamping[1] = rb.AngularDrag();
    body.dampingStep = step;
}

// Brings Bullet up to date with the scene. Builds come before transforms, so slots are no longer
// pending when their moves are looked at, and masses come last because both earlier steps can mark
// them dirty.
void State::Flush() {
    if (Physics::MatrixRevision() != matrixRevision) {
        matrixRevision = Physics::MatrixRevision();
        RefilterAll();
    }
    for (std::size_t i = 0; i < pending.size(); ++i) Build(*pending[i]);
    pending.clear();
    SyncTransforms();
    // Most steps change no mass, and a walk over every body record would touch each of them.
    if (anyMassDirty) {
        anyMassDirty = false;
        for (auto& body : bodies)
            if (body->massDirty) UpdateMass(*body);
    }
}

// Only transforms the feed reports are looked at; the checks on each are those a walk over every
// entry would make, and in the same order (bodies, then colliders, each by index), so what changes
// in Bullet and in which order stays the same.
void State::SyncTransforms() {
    // The feed is made by the first Watch; without one there is nothing registered to follow.
    if (!feed) return;
    feed->Take(changed);
    if (changed.empty()) return;
    changedBodies.clear();
    changedSlots.clear();
    for (Transform* t : changed) {
        const auto it = watchers.find(t);
        // A reported transform may have lost its watchers since, and is then passed over.
        if (it == watchers.end()) continue;
        for (const BodyRecord* body : it->second.bodies) changedBodies.push_back(body->index);
        for (const ColliderSlot* slot : it->second.slots) changedSlots.push_back(slot->index);
    }
    std::sort(changedBodies.begin(), changedBodies.end());
    std::sort(changedSlots.begin(), changedSlots.end());
    for (const std::size_t i : changedBodies) SyncBody(i);
    for (const std::size_t i : changedSlots) SyncSlot(i);
}

// Handles a body whose transform or layer was changed by code. Moves made by the simulation stop
// at the version test, because WriteBack has already recorded them.
void State::SyncBody(std::size_t i) {
    SyncEntry& e = bodySync[i];
    const int32_t layer = e.owner->Layer();
    const uint64_t version = e.transform->Version();
    if (version == e.version && layer == e.layer) return;
    BodyRecord& body = *bodies[i];
    if (layer != e.layer) {
        // The carrier needs the new layer first, since Refilter makes the pair filter read it.
        e.layer = layer;
        body.carrier.layer = layer;
        Refilter(body.carrier);
    }
    if (version == e.version) return;
    const btTransform placement(ToBt(body.transform->Rotation()), ToBt(body.transform->Position()));
    e.version = body.transform->Version();
    // The colliders on the body's own object only need rebuilding when the object was scaled.
    const Vector3 scale = body.transform->LossyScale();
    // Build moves the child to the end and fills its gap with the last one: A, B becomes B, A. The
    // walk therefore restarts, with the counter wrapping from -1 to 0. It ends because a rebuilt
    // child records the new scale.
    for (std::size_t c = 0; c < body.children.size(); ++c) {
        ColliderSlot& child = *body.children[c];
        if (child.transform != body.transform || child.builtScale == scale) continue;
        Build(child);  // re-attaches at the end of the list
        c = static_cast<std::size_t>(-1);
    }
    for (ColliderSlot* child : body.children)
        if (child->transform == body.transform) Entry(*child).version = e.version;
    btRigidBody& object = *body.carrier.object;
    if (SamePlacement(placement, object.getWorldTransform())) return;
    // A dynamic body is set down at the new place with its velocity kept. A kinematic one keeps
    // its old interpolation transform, from which Bullet derives the speed of the move.
    if (body.carrier.IsDynamic())
        object.setCenterOfMassTransform(placement);
    else
        object.setWorldTransform(placement);
    object.activate(true);
    if (body.carrier.inWorld) world.updateSingleAabb(&object);
}

// Checks go from cheap to costly: version and layer, then what the collider is made of, then its
// placement. A rebuild answers all later questions, so it returns straight away.
void State::SyncSlot(std::size_t i) {
    SyncEntry& e = slotSync[i];
    if (e.followsBody) return;
    const int32_t layer = e.owner->Layer();
    if (e.transform->Version() == e.version && layer == e.layer) return;
    ColliderSlot& slot = *slots[i];
    if (slot.pending) {
        feed->Touch(*slot.transform);  // looked at again once it is built
        return;
    }
    // There is nothing in Bullet to move, so the change is just noted.
    if (!slot.hasVolume) {
        e.version = e.transform->Version();
        e.layer = layer;
        return;
    }
    if (layer != e.layer) {
        e.layer = layer;
        // A solid child has no carrier of its own; its pairs go by the body's layer, so recording
        // the new one is enough.
        if (slot.own) {
            slot.own->layer = layer;
            Refilter(*slot.own);
        }
    }
    if (e.transform->Version() == e.version) return;
    // Re-parenting and scaling change what the collider is made of: rebuild it.
    if (ResolveBody(slot) != slot.body || slot.transform->LossyScale() != slot.builtScale) {
        Build(slot);
        return;
    }
    if (slot.own) {
        PlaceStandalone(slot);
        return;
    }
    // A slot with volume but no object of its own is a child of a body, so the body is not null
    // here.
    BodyRecord& body = *slot.body;
    const btTransform local = RelativeTo(*body.transform, WorldPlacement(*slot.collider));
    e.version = slot.transform->Version();
    // When body and collider moved together the relative placement is unchanged and the compound
    // is left alone.
    if (!SamePlacement(local, slot.local)) {
        slot.local = local;
        body.compound->updateChildTransform(slot.childIndex, local, true);
        // The child's new place changes the body's inertia, which Flush works out once all
        // transforms are handled.
        MarkMassDirty(body);
        body.carrier.object->activate(true);
        if (body.carrier.inWorld) world.updateSingleAabb(body.carrier.object.get());
    }
}

// A transform can have several watchers, such as a body and colliders on one object. The feed is
// told about it for the first of them and forgets it with the last.
void State::Watch(Transform& transform, BodyRecord* body, ColliderSlot* slot) {
    if (!feed) feed = std::make_unique<TransformFeed>(transform.Owner().GetWorld());
    Watchers& w = watchers[&transform];
    if (w.bodies.empty() && w.slots.empty()) feed->Watch(transform);
    if (body != nullptr) w.bodies.push_back(body);
    if (slot != nullptr) w.slots.push_back(slot);
    // The extra one is for the entry the caller adds right after this, so the index lists have
    // room for every body and collider.
    changedBodies.reserve(bodies.size() + 1);
    changedSlots.reserve(slots.size() + 1);
}

// Must run while the transform still exists, since it is both the map's key and what the feed is
// told to forget.
void State::Unwatch(Transform& transform, BodyRecord* body, ColliderSlot* slot) {
    const auto it = watchers.find(&transform);
    if (it == watchers.end()) return;
    Watchers& w = it->second;
    if (body != nullptr) std::erase(w.bodies, body);
    if (slot != nullptr) std::erase(w.slots, slot);
    if (!w.bodies.empty() || !w.slots.empty()) return;
    watchers.erase(it);
    feed->Unwatch(transform);
}

// Copies the simulated placement of awake dynamic bodies to their transforms and records the
// resulting versions, so the next SyncBody finds nothing new.
void State::WriteBack() {
    if (dynamicBodies == 0) return;
    for (auto& record : bodies) {
        BodyRecord& body = *record;
        btRigidBody& object = *body.carrier.object;
        if (!body.carrier.IsDynamic() || !object.isActive()) continue;
        const btTransform& t = object.getWorldTransform();
        Transform& transform = *body.transform;
        transform.SetPositionAndRotation(FromBt(t.getOrigin()), FromBt(t.getRotation()));
        // Read the placement back so the transform is clean: a later move by code then bumps the
        // versions of everything below it, which is how we tell it from our own write.
        transform.LocalToWorldMatrix();
        Entry(body).version = transform.Version();
        for (ColliderSlot* slot : body.children) {
            // Writing the body changed the children below it as well. Their matrices are read
            // before their versions are recorded, or the next sync would take this write for a
            // move by code.
            if (slot->transform != &transform) slot->transform->LocalToWorldMatrix();
            Entry(*slot).version = slot->transform->Version();
        }
        // Triggers are separate Bullet objects that the simulation does not carry along, so they
        // are moved here.
        for (ColliderSlot* slot : body.triggers) PlaceStandalone(*slot);
    }
}

// ---------------------------------------------------------------- triggers

bool State::Frozen(const ColliderSlot& slot) const {
    // A solid child sleeps and wakes with its body, so the body's carrier answers for it. A
    // detached collider has none and is not frozen, which lets its pairs end.
    const Carrier* c = slot.own                                       ? slot.own.get()
                       : slot.body != nullptr && slot.childIndex >= 0 ? &slot.body->carrier
                                                                      : nullptr;
    if (c == nullptr || !c->inWorld) return false;
    // Anything added since the last scan counts as awake, whatever its state says.
    return c->addedAt != scans && !c->object->isActive();
}

// A pair not seen this step that stays as it is: both sides asleep. Unchanged structure since it
// was last seen means the cached objects are still the pair's.
inline bool State::PairFrozen(const TriggerPair& p) const {
    // The cached object pointers are touched just while the structure number matches; after a
    // change they may point to freed objects, so the slots are asked instead.
    return p.structure == structure ? !p.objectA->isActive() && !p.objectB->isActive() : Frozen(*p.a) && Frozen(*p.b);
}

// The merge of the pairs from `i` on with this step's from `j` on, appended to nextPairs.
void State::MergePairs(std::size_t i, std::size_t j) {
    // Both lists are sorted by key. With pairs 3, 5 and found 5, 8, pair 3 exits unless both its
    // sides sleep, 5 stays, and 8 enters.
    while (i < pairs.size() || j < found.size()) {
        // A dead pair is dropped before its key is compared, so the same two colliders touching
        // again count as a new entry.
        if (i < pairs.size() && pairs[i].state == PairState::Dead) {
            ++i;
            continue;
        }
        if (j >= found.size() || (i < pairs.size() && pairs[i].key < found[j].key)) {
            TriggerPair kept = pairs[i++];
            if (!PairFrozen(kept)) {
                kept.state = PairState::Exiting;
                ++pendingEvents;
            }
            nextPairs.push_back(kept);
        } else if (i >= pairs.size() || found[j].key < pairs[i].key) {
            TriggerPair fresh = found[j++];
            fresh.state = PairState::Entering;
            fresh.entered = 0;
            ++pendingEvents;
            nextPairs.push_back(fresh);
        } else {
            // State and the record of who heard the enter carry over; the object pointers are
            // renewed, since a rebuild may have replaced them.
            TriggerPair seen = pairs[i++];
            seen.objectA = found[j].objectA;
            seen.objectB = found[j].objectB;
            seen.structure = found[j].structure;
            nextPairs.push_back(seen);
            ++j;
        }
    }
}

// Collects this step's overlapping trigger pairs, then marks the remembered pairs as entering or
// exiting. No hook runs here; DispatchTriggers does that afterwards.
void State::ScanTriggers() {
    found.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int contacts = m->getNumContacts();
        if (contacts == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Bullet leaves the manifolds of two sleeping objects untouched, and so do we: their
        // pairs stay as they were (see the merge below). Objects that just joined are awake.
        if (!o0->isActive() && !o1->isActive()) continue;
        const Carrier* ca = CarrierOf(o0);
        const Carrier* cb = CarrierOf(o1);
        if (ca == nullptr || cb == nullptr || !(ca->trigger || cb->trigger)) continue;
        // Read this step's points, then drop them: Bullet keeps a point while it only grows
        // deeper, so a collider moved along the contact normal through a zone (or whose pair the
        // broadphase has not pruned yet) would look inside it forever. A trigger pair has no
        // response, so nothing else reads its points; the next step's narrowphase refills the
        // manifold wherever one side is awake, and a manifold left empty because both fell asleep
        // is skipped above, which keeps the pair as it was.
        struct ClearAfterScan {
            btPersistentManifold* manifold;
            ~ClearAfterScan() { manifold->clearManifold(); }
        } clearAfterScan{m};
        for (int j = 0; j < contacts; ++j) {
            const btManifoldPoint& point = m->getContactPoint(j);
            // Bullet also keeps points for shapes that are merely close. A negative distance is a
            // real overlap.
            if (point.getDistance() >= 0.0f) continue;
            ColliderSlot* sa = SlotAt(*ca, point.m_index0);
            ColliderSlot* sb = SlotAt(*cb, point.m_index1);
            if (sa == nullptr || sb == nullptr || sa == sb) continue;
            // The trigger side hears first; between two triggers the older collider does.
            const bool aFirst = IsTriggerSlot(*sa) != IsTriggerSlot(*sb) ? IsTriggerSlot(*sa) : sa->id < sb->id;
            TriggerPair pair;
            pair.key = PairKey(sa->id, sb->id);
            pair.a = aFirst ? sa : sb;
            pair.b = aFirst ? sb : sa;
            pair.objectA = aFirst ? o0 : o1;
            pair.objectB = aFirst ? o1 : o0;
            pair.structure = structure;
            found.push_back(pair);
            // One overlapping point settles this manifold.
            break;
        }
    }
    // Two colliders can share more than one manifold. Sorting puts equal keys side by side, so the
    // duplicates can be dropped, and gives the order the walk below needs.
    std::sort(found.begin(), found.end(), [](const TriggerPair& x, const TriggerPair& y) { return x.key < y.key; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const TriggerPair& x, const TriggerPair& y) { return x.key == y.key; }),
                found.end());

    pendingEvents = 0;
    // Most steps see the pairs of the last one again: walk both lists side by side while no pair
    // joins and none is dead, changing pairs where they stand; from the first pair that does, the
    // rest is merged into a new list.
    std::size_t i = 0;
    std::size_t j = 0;
    for (; i < pairs.size(); ++i) {
        TriggerPair& p = pairs[i];
        // With pairs 3, 5 and found 3, 4, 5 the walk stops at 5, because 4 is new and belongs
        // before it. Pair 3 is kept as updated and the merge handles the rest.
        if (p.state == PairState::Dead || (j < found.size() && found[j].key < p.key)) break;
        if (j < found.size() && found[j].key == p.key) {
            p.objectA = found[j].objectA;
            p.objectB = found[j].objectB;
            p.structure = found[j].structure;
            ++j;
        } else if (!PairFrozen(p)) {
            p.state = PairState::Exiting;
            ++pendingEvents;
        }
    }
    // True as well when the pairs ran out first: whatever is left in found is new and goes at the
    // end.
    if (i < pairs.size() || j < found.size()) {
        nextPairs.assign(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(i));
        MergePairs(i, j);
        // Swapping keeps the storage of both lists for later steps.
        pairs.swap(nextPairs);
    }
    // A dead pair stops the walk above and the merge leaves it out, so none remain.
    deadPairs = 0;

    // Static colliders that just joined were kept awake so this scan could see what they
    // touch; from now on they sleep like every static collider.
    for (Carrier* c : wokenStatics) {
        c->object->forceActivationState(ISLAND_SLEEPING);
        c->woken = false;
    }
    wokenStatics.clear();
    // From here on, objects that took part in this scan may count as frozen.
    ++scans;
}

// Calls the hook on each living component of the receiver's object that declares it. An exception
// is logged and the remaining components are still told; the loop ends when a hook destroys the
// object.
void State::Deliver(Collider& receiver, Collider& other, bool enter) {
    SceneObject& owner = receiver.Owner();
    if (!owner.IsAlive()) return;
    const uint32_t bit = enter ? HookTriggerEnter : HookTriggerExit;
    // Index loop: a hook may add components to this very object.
    for (std::size_t i = 0; i < owner.ComponentCount(); ++i) {
        Component& c = owner.ComponentAt(i);
        if (!c.IsAlive() || (c.TypeInfo().hooks & bit) == 0) continue;
        try {
            if (enter)
                c.OnTriggerEnter(other);
            else
                c.OnTriggerExit(other);
        } catch (const std::exception& e) {
            Log::Exception(e, &c);
        } catch (...) {
            Log::Exception("A trigger hook of " + std::string(c.TypeInfo().name) + " threw a non-standard exception.",
                           &c);
        }
        if (!owner.IsAlive()) return;
    }
}

// Runs the hooks for the pairs ScanTriggers marked. Hooks may remove colliders and so reach
// EndPairs, which is why pairs are marked dead during the loops and erased once the outermost call
// is done.
void State::DispatchTriggers() {
    if (pendingEvents == 0) {
        // Pairs ended outside a dispatch are cleared away here. In a nested call they must stay,
        // or the outer loop's index would skip entries.
        if (deadPairs > 0 && dispatchDepth == 0) {
            std::erase_if(pairs, [](const TriggerPair& p) { return p.state == PairState::Dead; });
            deadPairs = 0;
        }
        return;
    }
    pendingEvents = 0;
    ++dispatchDepth;
    // Exits first: leaving one zone for the next reads as "out, then in".
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        TriggerPair& p = pairs[i];
        if (p.state != PairState::Exiting) continue;
        Collider& a = *p.a->collider;
        Collider& b = *p.b->collider;
        // The pair is dead before any hook runs, so a hook that removes one of the colliders
        // cannot cause a second exit.
        const uint8_t entered = p.entered;
        p.state = PairState::Dead;
        p.entered = 0;
        // A side hears the exit just if it heard the enter.
        if ((entered & SideA) != 0) Deliver(a, b, false);
        if ((entered & SideB) != 0) Deliver(b, a, false);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        TriggerPair& p = pairs[i];
        if (p.state != PairState::Entering) continue;
        Collider& a = *p.a->collider;
        Collider& b = *p.b->collider;
        p.state = PairState::Inside;
        // Marked before the call: if this hook removes b, EndPairs sees that a has entered and
        // sends it the matching exit.
        p.entered |= SideA;
        Deliver(a, b, true);
        // A hook may have ended the pair (deactivated or destroyed a side): then b never entered.
        if (pairs[i].state != PairState::Inside) continue;
        pairs[i].entered |= SideB;
        Deliver(b, a, true);
    }
    --dispatchDepth;
    if (dispatchDepth == 0) {
        std::erase_if(pairs, [](const TriggerPair& p) { return p.state == PairState::Dead; });
        deadPairs = 0;
    }
}

// Sends exits right away for a collider that leaves the world. The pairs are marked dead and
// counted, not erased, because this may be running inside a dispatch loop.
void State::EndPairs(ColliderSlot& slot, bool destroying) {
    ++dispatchDepth;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        TriggerPair& p = pairs[i];
        if (p.state == PairState::Dead || (p.a != &slot && p.b != &slot)) continue;
        const bool selfIsA = p.a == &slot;
        Collider& self = *slot.collider;
        Collider& other = *(selfIsA ? p.b : p.a)->collider;
        const uint8_t entered = p.entered;
        p.state = PairState::Dead;
        p.entered = 0;
        ++deadPairs;
        // If a's enter hook removes b, only SideA is set: a hears the exit and b, which never
        // entered, hears nothing.
        const bool otherEntered = (entered & (selfIsA ? SideB : SideA)) != 0;
        const bool selfEntered = (entered & (selfIsA ? SideA : SideB)) != 0;
        if (otherEntered) Deliver(other, self, false);
        // A collider being destroyed is not called; one that is merely leaving still gets its own
        // exit.
        if (selfEntered && !destroying) Deliver(self, other, false);
    }
    --dispatchDepth;
}

}  // namespace physics_detail

// ---------------------------------------------------------------- the system

PhysicsWorld::PhysicsWorld() : _state(std::make_unique<State>()) {}

// Defined here, where State is a complete type that the unique_ptr can delete.
PhysicsWorld::~PhysicsWorld() = default;

// Adds the system to the world on first use and has it run in the fixed step.
PhysicsWorld& PhysicsWorld::Of(World& world) { return world.GetOrAddSystem<PhysicsWorld>({FramePhase::FixedStep}); }

// Unlike Of, this adds nothing and gives null when there is no current world.
PhysicsWorld* PhysicsWorld::Find() {
    if (!World::HasCurrent()) return nullptr;
    return World::Current().FindSystem<PhysicsWorld>();
}

// The order matters: the step must see moves made by code, and trigger hooks must see transforms
// after the step.
void PhysicsWorld::OnPhase(FramePhase phase) {
    if (phase != FramePhase::FixedStep) return;
    Synchronize();
    Simulate(Time::DeltaTime());
    ReportTriggers();
}

void PhysicsWorld::Synchronize() { _state->Flush(); }

void PhysicsWorld::Simulate(float step) {
    State& s = *_state;
    if (step <= 0.0f) return;
    const Vector3 g = Physics::Gravity();
    // Bullet passes a new world gravity to awake bodies only, so the loop sets it on each dynamic
    // body, asleep or not, with zero for those that opted out.
    if (!(g.x == s.gravity.x && g.y == s.gravity.y && g.z == s.gravity.z)) {
        s.gravity = g;
        s.world.setGravity(ToBt(g));
        for (auto& body : s.bodies)
            if (body->carrier.IsDynamic())
                body->carrier.object->setGravity(body->rigidbody->UseGravity() ? ToBt(g) : btVector3(0, 0, 0));
    }
    // Bullet has one iteration count for the whole world, so the most demanding awake body
    // decides: 4 and 12 give 12, and none awake gives 1.
    int iterations = 1;
    for (std::size_t k = 0; s.dynamicBodies > 0 && k < s.bodies.size(); ++k) {
        auto& record = s.bodies[k];
        BodyRecord& body = *record;
        if (!body.carrier.IsDynamic()) continue;
        s.ApplyBodySettings(body, step);
        if (body.carrier.object->isActive()) iterations = std::max(iterations, body.rigidbody->SolverIterations());
    }
    s.world.getSolverInfo().m_numIterations = iterations;
    // With zero substeps allowed, Bullet takes a single step of exactly this length and does no
    // interpolation.
    s.world.stepSimulation(step, 0, step);
    s.lastStep = step;
    s.WriteBack();
}

void PhysicsWorld::ReportTriggers() {
    _state->ScanTriggers();
    _state->DispatchTriggers();
}

std::size_t PhysicsWorld::ColliderCount() const { return _state->slots.size(); }
std::size_t PhysicsWorld::BodyCount() const { return _state->bodies.size(); }
// Pairs still entering, leaving or already dead are not counted.
std::size_t PhysicsWorld::TriggerPairCount() const {
    std::size_t n = 0;
    for (const auto& p : _state->pairs)
        if (p.state == PairState::Inside) ++n;
    return n;
}

// Nothing reaches Bullet yet: the slot is queued and Flush builds it. A second call for the same
// collider does nothing.
void PhysicsWorld::Register(Collider& collider) {
    if (collider._slot != nullptr) return;
    State& s = *_state;
    auto slot = std::make_unique<ColliderSlot>();
    slot->collider = &collider;
    slot->transform = &collider.GetTransform();
    slot->owner = &collider.Owner();
    slot->id = collider.InstanceId();
    slot->controller = dynamic_cast<CharacterController*>(&collider) != nullptr;
    slot->index = s.slots.size();
    // The joining place lets the first Build tell a collider that was moved in between from one
    // that has stayed where it was.
    slot->joinedVersion = slot->transform->Version();
    slot->joinedAt = btTransform(ToBt(slot->transform->Rotation()), ToBt(slot->transform->Position()));
    slot->pending = false;
    collider._slot = slot.get();
    SyncEntry entry;
    entry.transform = slot->transform;
    entry.owner = slot->owner;
    entry.layer = slot->owner->Layer();
    // This entry and the slot added at the end must land on the same index, because Entry and the
    // sync walk look one up by the other.
    s.slotSync.push_back(entry);
    s.MarkPending(*slot);
    s.Watch(*slot->transform, nullptr, slot.get());
    s.slots.push_back(std::move(slot));
}

// Order matters: the slot leaves the watchers, Bullet and the queue, then the lists, and the exit
// hooks run last. Hooks may register or remove other colliders, so by then the lists must be
// consistent.
void PhysicsWorld::Unregister(Collider& collider, bool destroying) {
    State& s = *_state;
    ColliderSlot* raw = collider._slot;
    if (raw == nullptr) return;
    collider._slot = nullptr;
    s.Unwatch(*raw->transform, nullptr, raw);
    s.Detach(*raw);
    // The queue holds plain pointers, so an entry left behind would dangle.
    if (raw->pending) std::erase(s.pending, raw);
    // Swap-remove, keeping the slot itself alive until its pairs have heard the exit.
    const std::size_t index = raw->index;
    std::unique_ptr<ColliderSlot> owned = std::move(s.slots[index]);
    // With slots A, B, C, removing A puts C at index 0 and moves its sync entry along. The last
    // slot needs no move.
    if (index + 1 != s.slots.size()) {
        s.slots[index] = std::move(s.slots.back());
        s.slots[index]->index = index;
        s.slotSync[index] = s.slotSync.back();
    }
    s.slots.pop_back();
    s.slotSync.pop_back();
    s.EndPairs(*owned, destroying);
}

// Puts the body into Bullet at once, unlike a collider, with the placeholder sphere until Flush
// builds its solid colliders.
void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb._record != nullptr) return;
    State& s = *_state;
    auto record = std::make_unique<BodyRecord>();
    BodyRecord& body = *record;
    body.rigidbody = &rb;
    body.transform = &rb.GetTransform();
    body.owner = &rb.Owner();
    body.index = s.bodies.size();
    body.maxDepenetration = rb.MaxDepenetrationVelocity();
    body.carrier.body = &body;
    body.carrier.kind = rb.IsKinematic() ? CarrierKind::Kinematic : CarrierKind::Dynamic;
    body.carrier.layer = body.owner->Layer();
    // Build gives triggers below this body the same pointer, which is how the pair filter
    // recognises them as its own.
    body.carrier.group = &rb;
    body.placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(rb.Mass(), nullptr, body.placeholder.get());
    body.carrier.object = std::make_unique<btRigidBody>(info);
    btRigidBody& object = *body.carrier.object;
    object.setUserPointer(&body.carrier);
    object.setCenterOfMassTransform(btTransform(ToBt(body.transform->Rotation()), ToBt(body.transform->Position())));
    SyncEntry entry;
    entry.transform = body.transform;
    entry.owner = body.owner;
    entry.version = body.transform->Version();
    entry.layer = body.owner->Layer();
    s.bodySync.push_back(entry);
    if (body.carrier.IsDynamic()) ++s.dynamicBodies;
    // Must come before the object joins, since it sets the flags that tell kinematic from dynamic.
    s.UpdateMass(body);
    s.AddCarrier(body.carrier, object.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (!rb.IsKinematic()) {
        // The component holds the velocity while it is out of the world; Unregister stores it
        // there, so leaving and rejoining keeps the motion.
        object.setLinearVelocity(ToBt(rb._velocity));
        object.setAngularVelocity(ToBt(rb._angularVelocity));
        if (!rb.UseGravity()) {
            // The flag keeps later changes of the world's gravity away; the zero replaces what
            // joining has just set.
            object.setFlags(object.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            object.setGravity(btVector3(0, 0, 0));
        }
    }
    // ResolveBody accepts a rigidbody once its record is set, so this has to be in place before
    // the colliders are rebuilt.
    rb._record = &body;
    s.Watch(*body.transform, &body, nullptr);
    s.bodies.push_back(std::move(record));

    // Colliders already in the world below this body now ride on it.
    std::vector<Collider*> colliders;
    // Colliders that belong to a nearer body are queued too, and resolve to that same body again.
    rb.Owner().GetComponentsInChildren<Collider>(colliders, false);
    for (Collider* c : colliders)
        if (c->_slot != nullptr) s.MarkPending(*c->_slot);
}

// Takes the body out of Bullet and hands its velocity back to the component. Its colliders stay
// registered and are queued for a rebuild.
void PhysicsWorld::Unregister(Rigidbody& rb) {
    State& s = *_state;
    BodyRecord* raw = rb._record;
    if (raw == nullptr) return;
    btRigidBody& object = *raw->carrier.object;
    if (raw->carrier.IsDynamic()) {
        rb._velocity = FromBt(object.getLinearVelocity());
        rb._angularVelocity = FromBt(object.getAngularVelocity());
    }
    // Cleared before the rebuild, so ResolveBody looks past this rigidbody.
    rb._record = nullptr;
    s.Unwatch(*raw->transform, raw, nullptr);
    // Its colliders fall back to an outer body or stand alone, rebuilt before the next query or step.
    const std::vector<ColliderSlot*> children = raw->children;
    const std::vector<ColliderSlot*> triggers = raw->triggers;
    for (ColliderSlot* slot : children) {
        s.Detach(*slot);
        s.MarkPending(*slot);
    }
    for (ColliderSlot* slot : triggers) {
        s.Detach(*slot);
        s.MarkPending(*slot);
    }
    s.RemoveCarrier(raw->carrier);
    if (raw->carrier.IsDynamic()) --s.dynamicBodies;
    // The same swap-remove as for colliders: the last body takes the free index, together with its
    // sync entry.
    const std::size_t index = raw->index;
    std::unique_ptr<BodyRecord> owned = std::move(s.bodies[index]);
    if (index + 1 != s.bodies.size()) {
        s.bodies[index] = std::move(s.bodies.back());
        s.bodies[index]->index = index;
        s.bodySync[index] = s.bodySync.back();
    }
    s.bodies.pop_back();
    s.bodySync.pop_back();
}

// The change waits for the next Flush. An unregistered collider is ignored, since registering it
// queues a build anyway.
void PhysicsWorld::ShapeChanged(Collider& collider) {
    if (collider._slot != nullptr) _state->MarkPending(*collider._slot);
}

}  // namespace engine
