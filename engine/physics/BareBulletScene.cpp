/*
 * Turns requests for simple shapes into Bullet bodies and, after each step, counts the touching
 * pairs that involve a trigger. The add methods differ only in the shape they make; one shared
 * routine sets up the body and returns its index as the handle. Callers place bodies through that
 * handle and then step. Objects stay until the whole scene is destroyed, so handles remain valid.
 */
#include "engine/physics/BareBulletScene.h"

#include <vector>

#include "engine/physics/internal/PhysicsState.h"

namespace engine {

namespace physics_detail {

// Allocated singly on the heap, because the body keeps a pointer to the carrier that must survive
// growth of the object list.
struct BareObject {
    Carrier carrier;
    std::unique_ptr<btCollisionShape> shape;
};

struct BareState {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Keeps pointers to the four members above, so it is declared after them and destroyed before
    // them.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
    std::vector<std::unique_ptr<BareObject>> objects;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> overlaps;

    BareState() {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Bullet now refreshes bounds only for active bodies, so a moved body has to be woken for
        // its new place to count.
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getSolverInfo().m_numIterations = 6;
        overlaps.reserve(256);
    }
    ~BareState() {
        // The objects are destroyed before the world, so it must let go of their bodies first.
        for (auto& o : objects) world.removeRigidBody(o->carrier.object.get());
    }

    std::size_t Add(std::unique_ptr<btCollisionShape> shape, const Vector3& center, BareBulletScene::Kind kind,
                    bool trigger) {
        auto o = std::make_unique<BareObject>();
        const bool dynamic = kind == BareBulletScene::Kind::Dynamic;
        btVector3 inertia(0, 0, 0);
        if (dynamic) shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(dynamic ? 1.0f : 0.0f, nullptr, shape.get(), inertia);
        o->carrier.object = std::make_unique<btRigidBody>(info);
        btRigidBody& body = *o->carrier.object;
        body.setUserPointer(&o->carrier);
        body.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
        // Bullet derives a kinematic body's velocity from the gap between these two transforms;
        // left unequal, the first step would see a jump from the origin.
        body.setInterpolationWorldTransform(body.getWorldTransform());
        o->carrier.kind = static_cast<CarrierKind>(kind);
        o->carrier.trigger = trigger;
        o->carrier.group = o.get();
        int flags = body.getCollisionFlags();
        // A body of mass 0 starts out static, so that flag is swapped for the kinematic one.
        if (kind == BareBulletScene::Kind::Moving || kind == BareBulletScene::Kind::Kinematic)
            flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        body.setCollisionFlags(flags);
        world.addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
        // Bullet widens a box by its contact threshold whenever it refreshes it; the component
        // side refreshes every object it places, so do the same here to get the same pairs.
        world.updateSingleAabb(&body);
        o->shape = std::move(shape);
        objects.push_back(std::move(o));
        return objects.size() - 1;
    }
};

}  // namespace physics_detail

using namespace physics_detail;

BareBulletScene::BareBulletScene() : _state(std::make_unique<BareState>()) {}
BareBulletScene::~BareBulletScene() = default;

std::size_t BareBulletScene::AddBox(const Vector3& center, const Vector3& size, Kind kind, bool trigger) {
    return _state->Add(std::make_unique<btBoxShape>(ToBt(size * 0.5f)), center, kind, trigger);
}

std::size_t BareBulletScene::AddSphere(const Vector3& center, float radius, Kind kind, bool trigger) {
    return _state->Add(std::make_unique<btSphereShape>(radius), center, kind, trigger);
}

std::size_t BareBulletScene::AddCapsule(const Vector3& center, float radius, float height, Kind kind, bool trigger) {
    // Bullet wants the distance between the cap centres: height 2 with radius 0.5 gives 1, and a
    // height of 0.8 gives 0, a plain sphere.
    const float segment = height > 2.0f * radius ? height - 2.0f * radius : 0.0f;
    return _state->Add(std::make_unique<btCapsuleShape>(radius, segment), center, kind, trigger);
}

void BareBulletScene::SetPosition(std::size_t handle, const Vector3& center) {
    btRigidBody& body = *_state->objects[handle]->carrier.object;
    body.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    body.activate(true);
}

std::size_t BareBulletScene::Step(float seconds) {
    BareState& s = *_state;
    // Zero substeps makes Bullet take one step of exactly the given length.
    s.world.stepSimulation(seconds, 0, seconds);
    s.overlaps.clear();
    const int manifolds = s.dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = s.dispatcher.getManifoldByIndexInternal(i);
        const Carrier* a = CarrierOf(m->getBody0());
        const Carrier* b = CarrierOf(m->getBody1());
        if (a == nullptr || b == nullptr || !(a->trigger || b->trigger)) continue;
        for (int j = 0; j < m->getNumContacts(); ++j) {
            // Manifolds also exist for bodies that are merely close, so a pair counts only with a
            // penetrating point, and once however many it has.
            if (m->getContactPoint(j).getDistance() < 0.0f) {
                s.overlaps.emplace_back(m->getBody0(), m->getBody1());
                break;
            }
        }
    }
    return s.overlaps.size();
}

}  // namespace engine
