/*
 * Moves an upright capsule by sweeping it through the Bullet world rather than by forces. Move
 * first pushes the capsule out of overlaps if that is enabled, slides it sideways and then
 * vertically, and, when blocked on the ground, tries the same move again lifted by a step. It
 * works on the capsule's centre as a plain position and writes the transform once, at the end. The
 * touched sides stay in _flags for the next Move, which needs them to know whether the capsule
 * stood on ground. Setters that alter the capsule itself also call ShapeChanged.
 */
#include "engine/physics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsState.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

using namespace physics_detail;

namespace {

// Refuses NaN, infinity and negative values; zero is allowed. The text in what is set into the
// error message.
void CheckSize(float value, const char* what) {
    if (!(value >= 0.0f) || !std::isfinite(value))
        throw ArgumentOutOfRangeError(std::string("A character controller's ") + what +
                                      " must be finite and not negative.");
}

// Solid colliders the capsule can stand on or run into.
bool Blocks(const Carrier* c, const btCollisionObject* self, const btCollisionObject* object, int32_t layer) {
    // Objects without a carrier, the controller itself and triggers never stop a move.
    if (c == nullptr || object == self || c->trigger) return false;
    if (c->body != nullptr && c->body->children.empty()) return false;
    return Physics::LayersCollide(layer, c->layer);
}

// Keeps the nearest hit that opposes the motion. Sweep turns away displacements shorter than about
// 1e-6 before building this, so normalizing the direction does not divide by zero.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    SweepCallback(const btVector3& from, const btVector3& to, const btCollisionObject* selfObject, int32_t layerIndex)
        : ClosestConvexResultCallback(from, to),
          self(selfObject),
          layer(layerIndex),
          direction((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Blocks(CarrierOf(object), self, object, layer);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override {
        // Bullet may report the normal in the hit object's own space; it is turned into world
        // space because direction is a world vector.
        const btVector3 normal =
            normalInWorldSpace ? result.m_hitNormalLocal
                               : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        // Surfaces we move along or away from do not stop us; without this a capsule resting
        // against a wall could never slide along it.
        if (normal.dot(direction) > -1e-3f) return m_closestHitFraction;
        // The original result and flag are passed on, since the base class does its own conversion
        // to world space.
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    const btCollisionObject* self;
    int32_t layer;
    btVector3 direction;
};

// Remembers only the deepest contact, as a vector that would move the capsule out of it. Recover
// applies that vector and tests again.
struct RecoveryCallback : btCollisionWorld::ContactResultCallback {
    RecoveryCallback(const btCollisionObject* selfObject, int32_t layerIndex) : self(selfObject), layer(layerIndex) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Carrier* c = CarrierOf(object);
        // Dynamic bodies get out of our way themselves; we only step out of what cannot move.
        return Blocks(c, self, object, layer) && !c->IsDynamic();
    }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        // Bullet gives overlap as a negative distance. A contact with a gap yields a negative
        // depth and is dropped, because deepest starts at 0.
        const float depth = -point.getDistance();
        if (depth <= deepest) return 0;
        deepest = depth;
        // The contact normal points from object B toward object A. It leads out of the obstacle
        // when the capsule is A and has to be flipped when the capsule is B.
        const btVector3 out = wrap0->getCollisionObject() == self ? point.m_normalWorldOnB : -point.m_normalWorldOnB;
        push = FromBt(out) * depth;
        return 0;
    }

    const btCollisionObject* self;
    int32_t layer;
    float deepest = 0.0f;
    Vector3 push;
};

// The fraction is a share of the swept distance, which in Slide includes the added skin width.
struct Hit {
    float fraction = 1.0f;
    Vector3 normal;
    Vector3 point;
};

// Nearest hit of a ray, with the same rule for what blocks as the capsule sweeps.
struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* selfObject, int32_t layerIndex)
        : ClosestRayResultCallback(from, to), self(selfObject), layer(layerIndex) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return Blocks(CarrierOf(object), self, object, layer);
    }
    const btCollisionObject* self;
    int32_t layer;
};

// One Move: sweeps of the controller's capsule through the world.
struct Mover {
    State& state;
    // The controller's own collision object: left out of the queries, and moved about by Recover.
    btRigidBody& self;
    const btConvexShape& shape;
    int32_t layer;
    float skin;
    // Cosine of the slope limit. The y of a unit normal is the cosine of the surface's tilt, so a
    // surface is walkable when normal.y is at least this: with a limit of 45 degrees, about 0.707.
    float cosSlope;

    // Writes hit only when it returns true, so a caller's defaults survive a miss.
    bool Sweep(const Vector3& from, const Vector3& delta, Hit& hit) const {
        if (delta.SqrMagnitude() < 1e-12f) return false;
        const btVector3 a = ToBt(from);
        const btVector3 b = ToBt(from + delta);
        SweepCallback callback(a, b, &self, layer);
        // Both ends have the identity rotation, so the capsule stays upright for the whole sweep.
        state.world.convexSweepTest(&shape, btTransform(btQuaternion::getIdentity(), a),
                                    btTransform(btQuaternion::getIdentity(), b), callback);
        if (!callback.hasHit()) return false;
        hit.fraction = callback.m_closestHitFraction;
        hit.normal = FromBt(callback.m_hitNormalWorld).Normalized();
        hit.point = FromBt(callback.m_hitPointWorld);
        return true;
    }

    // The surface straight below a point, if there is one within distance.
    bool GroundBelow(const Vector3& from, float distance, Vector3& normal) const {
        const btVector3 a = ToBt(from);
        const btVector3 b = ToBt(from - Vector3(0.0f, distance, 0.0f));
        RayCallback callback(a, b, &self, layer);
        state.world.rayTest(a, b, callback);
        if (!callback.hasHit()) return false;
        normal = FromBt(callback.m_hitNormalWorld).Normalized();
        return true;
    }

    // Sorts a contact by its unit normal. The 0.05 limit lets surfaces within about 3 degrees of
    // upright count as sides.
    static void Classify(const Vector3& normal, CollisionFlags& flags) {
        if (normal.y > 0.05f)
            flags = flags | CollisionFlags::Below;
        else if (normal.y < -0.05f)
            flags = flags | CollisionFlags::Above;
        else
            flags = flags | CollisionFlags::Sides;
    }

    // Collide and slide. Sideways, surfaces steeper than the slope limit act as upright walls so
    // the capsule cannot creep up them; going down, walkable ground stops the move instead of
    // letting the push toward the ground slide it downhill.
    // With landing set, the way down stops on anything below, edges included (the step test then
    // judges where it stopped).
    Vector3 Slide(Vector3 position, const Vector3& motion, bool sideways, CollisionFlags& flags, Hit* ground,
                  bool landing = false) const {
        Vector3 remaining = motion;
        // Each pass goes up to the next surface and turns what is left of the motion along it.
        // Motion still left after the sixth pass is dropped.
        for (int pass = 0; pass < 6; ++pass) {
            const float length = remaining.Magnitude();
            if (length < 1e-5f) break;
            const Vector3 direction = remaining / length;
            Hit hit;
            // Sweeping further by the skin width finds obstacles that the move would not reach but
            // would come too close to.
            if (!Sweep(position, direction * (length + skin), hit)) {
                position += remaining;
                break;
            }
            // Stops a skin width short of the hit. With length 0.5 and skin 0.08 the sweep covers
            // 0.58; a hit at fraction 0.5 lies at 0.29, so the capsule travels 0.21. A hit nearer
            // than the skin gives 0, not a step backward.
            const float travel = std::clamp(hit.fraction * (length + skin) - skin, 0.0f, length);
            position += direction * travel;
            Classify(hit.normal, flags);
            const bool walkable = hit.normal.y >= cosSlope;
            // A later contact overwrites an earlier one, so the caller gets the last surface that
            // faced upward.
            if (ground != nullptr && hit.normal.y > 0.05f) *ground = hit;
            if (landing && hit.normal.y > 0.05f) break;
            Vector3 normal = hit.normal;
            if (sideways) {
                if (!walkable) {
                    // Dropping the y part turns the slope into an upright wall. A normal with no
                    // horizontal part becomes zero, which leaves nothing to slide along.
                    normal.y = 0.0f;
                    normal = normal.Normalized();
                    if (normal == Vector3::Zero()) break;
                }
            } else if ((walkable && motion.y < 0.0f) || (motion.y > 0.0f && hit.normal.y < -0.05f)) {
                // Landing on walkable ground or rising into a ceiling ends the vertical move. A
                // steep slope met on the way down does not, so the capsule slides down it.
                break;
            }
            const Vector3 left = direction * (length - travel);
            // Takes out the part that runs into the surface. With left (0.3, 0, 0.3) and wall
            // normal (-1, 0, 0) the dot product is -0.3, and (0, 0, 0.3) remains along the wall.
            remaining = left - normal * Vector3::Dot(left, normal);
            // Stops once the turned motion no longer advances along the requested one; otherwise
            // the capsule could bounce back and forth in a corner.
            if (Vector3::Dot(remaining, motion) <= 0.0f) break;
        }
        return position;
    }

    Vector3 Recover(Vector3 position) const {
        // Resolving the deepest contact can uncover or create another, so the test repeats, at
        // most four times. Overlap left after that stays.
        for (int pass = 0; pass < 4; ++pass) {
            // contactTest reads the object's own transform, so each trial position must be written
            // there first.
            self.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(position)));
            RecoveryCallback callback(&self, layer);
            state.world.contactTest(&self, callback);
            if (callback.deepest <= 1e-4f) break;
            position += callback.push;
        }
        return position;
    }
};

float Horizontal(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

}  // namespace

CollisionFlags CharacterController::Move(const Vector3& motion) {
    if (Slot() == nullptr || !IsActiveAndEnabled()) return CollisionFlags::None;
    if (!std::isfinite(motion.x) || !std::isfinite(motion.y) || !std::isfinite(motion.z))
        throw ArgumentOutOfRangeError("A character controller's motion must be finite.");
    State& state = PhysicsWorld::Of(Owner().GetWorld()).GetState();
    // The slot is fetched again after Flush and its object and shape are tested, because the check
    // at the top ran before Flush.
    state.Flush();
    ColliderSlot* slot = Slot();
    if (slot == nullptr || !slot->own || !slot->shape) return CollisionFlags::None;

    const ColliderPlacement placement = Placement();
    // The cast needs a convex shape. Shape() reports a capsule, for which BuildShape creates a
    // btCapsuleShape.
    Mover mover{state,           *slot->own->object, static_cast<const btConvexShape&>(*slot->shape),
                Owner().Layer(), _skinWidth,         std::cos(_slopeLimit * Math::Deg2Rad)};
    const Vector3 start = placement.position;
    Vector3 position = _enableOverlapRecovery ? mover.Recover(start) : start;

    CollisionFlags flags = CollisionFlags::None;
    // Compares the whole motion, vertical part included. Overlap recovery has already run, so even
    // a skipped move can shift the capsule.
    if (motion.Magnitude() >= _minMoveDistance) {
        const Vector3 sideways(motion.x, 0.0f, motion.z);
        const Vector3 vertical(0.0f, motion.y, 0.0f);
        // The vertical slide starts where the sideways one ended, so the capsule drops onto the
        // ground it has reached.
        Vector3 moved = mover.Slide(position, sideways, true, flags, nullptr);
        moved = mover.Slide(moved, vertical, false, flags, nullptr);

        // Blocked sideways while on the ground: try again lifted by the step offset and set down
        // again. That try wins when it got further, came to rest on something no higher than the
        // step offset above the feet, and the ground under the capsule is walkable.
        const float wanted = Horizontal(sideways);
        // Distance covered from the recovered position, so the recovery push does not count as
        // progress.
        const float done = Horizontal(moved - position);
        // _flags still holds the previous Move's result here, so a capsule that stood on ground
        // then may step now even if this move has not touched it.
        const bool grounded = HasFlag(_flags, CollisionFlags::Below) || HasFlag(flags, CollisionFlags::Below);
        // Stepping needs a real sideways request that fell short by over one percent, and no
        // upward motion, so a jump does not turn into a step.
        if (_stepOffset > 0.0f && wanted > 1e-5f && done < wanted * 0.99f && motion.y <= 1e-5f && grounded) {
            const float halfHeight = placement.halfSegment + placement.radius;
            // Lowest point of the capsule. With half segment 0.5 and radius 0.5 it lies 1 below
            // the centre.
            const float feet = position.y - halfHeight;
            Hit up;
            // A low ceiling shortens the lift. With step 0.3 and skin 0.08 the sweep covers 0.38;
            // a hit halfway, at 0.19, leaves a rise of 0.11.
            float rise = _stepOffset;
            if (mover.Sweep(position, Vector3(0.0f, _stepOffset + _skinWidth, 0.0f), up))
                rise = std::clamp(up.fraction * (_stepOffset + _skinWidth) - _skinWidth, 0.0f, _stepOffset);
            CollisionFlags stepFlags = CollisionFlags::None;
            Hit support;
            // If the way down finds no support, climbed stays infinite and fails the step height
            // limit below.
            support.point = Vector3(0.0f, Math::Infinity, 0.0f);
            Vector3 stepped = mover.Slide(position + Vector3(0.0f, rise, 0.0f), sideways, true, stepFlags, nullptr);
            // Goes down by the rise plus the motion's own drop: a rise of 0.3 and a motion.y of
            // -0.05 give -0.35.
            stepped = mover.Slide(stepped, vertical - Vector3(0.0f, rise, 0.0f), false, stepFlags, &support, true);
            // Judge the surface where it came to rest from just beyond the contact: the top of a
            // step is walkable, a steep slope is not, whatever the capsule's rounded contact says.
            const Vector3 probe = support.point + sideways / wanted * 0.01f + Vector3(0.0f, _stepOffset + 0.1f, 0.0f);
            // The ray starts the step offset plus 0.1 above the contact and is 0.2 longer than
            // that. With a step of 0.3 it runs from 0.4 above to 0.2 below.
            Vector3 groundNormal;
            const bool walkable =
                mover.GroundBelow(probe, _stepOffset + 0.3f, groundNormal) && groundNormal.y >= mover.cosSlope;
            const float climbed = support.point.y - feet;
            // A climb of 0.001 or less is level ground, not a step. The lifted try must also get
            // measurably further than the plain slide, or the plain result stands.
            if (HasFlag(stepFlags, CollisionFlags::Below) && climbed > 1e-3f && climbed <= _stepOffset + 1e-3f &&
                walkable && Horizontal(stepped - position) > done + 1e-4f) {
                moved = stepped;
                flags = stepFlags;
            }
        }
        position = moved;
    } else {
        // A skipped move keeps the last flags, so IsGrounded does not drop out when a frame asks
        // for almost no motion.
        flags = _flags;
    }

    // Measured from before recovery, so both the transform and the velocity include that push.
    const Vector3 delta = position - start;
    Transform& transform = GetTransform();
    // The positions above are the capsule's centre, which _center sets apart from the transform;
    // adding the difference keeps that offset.
    if (delta != Vector3::Zero()) transform.SetPosition(transform.Position() + delta);
    // Called even when nothing moved, because Recover may have written trial positions into the
    // collision object.
    state.PlaceStandalone(*slot);
    const float dt = Time::DeltaTime();
    // With a frame time of zero the velocity is zero instead of a division by zero.
    _velocity = dt > 0.0f ? delta / dt : Vector3::Zero();
    _flags = flags;
    return flags;
}

void CharacterController::SetCenter(const Vector3& center) {
    _center = center;
    ShapeChanged();
}

void CharacterController::SetHeight(float height) {
    CheckSize(height, "height");
    _height = height;
    ShapeChanged();
}

void CharacterController::SetRadius(float radius) {
    CheckSize(radius, "radius");
    _radius = radius;
    ShapeChanged();
}

void CharacterController::SetSkinWidth(float skinWidth) {
    CheckSize(skinWidth, "skin width");
    // The skin is not part of Shape(), so there is no ShapeChanged; the next Move reads the new
    // value.
    _skinWidth = skinWidth;
}

void CharacterController::SetStepOffset(float stepOffset) {
    CheckSize(stepOffset, "step offset");
    _stepOffset = stepOffset;
}

void CharacterController::SetSlopeLimit(float degrees) {
    // The range test also refuses NaN and infinity.
    if (!(degrees >= 0.0f && degrees <= 180.0f))
        throw ArgumentOutOfRangeError("A character controller's slope limit must be between 0 and 180 degrees.");
    _slopeLimit = degrees;
}

void CharacterController::SetMinMoveDistance(float distance) {
    CheckSize(distance, "minimum move distance");
    _minMoveDistance = distance;
}

ColliderShape CharacterController::Shape() const {
    ColliderShape s;
    s.kind = ColliderShapeKind::Capsule;
    s.center = _center;
    s.radius = _radius;
    // Keeps the height at least that of the two caps: height 0.6 with radius 0.5 becomes 1.0, a
    // sphere. The stored _height is unchanged.
    s.height = std::max(_height, _radius * 2.0f);
    s.direction = 1;
    // Makes Placement ignore the object's rotation, so the capsule stands along world Y, as the
    // sweeps assume.
    s.upright = true;
    return s;
}

void CharacterController::DeclareFields(Declaration<CharacterController>& d) {
    // _velocity and _flags are results of Move rather than settings and are not declared.
    d.Field("_center", &CharacterController::_center)
        .Field("_height", &CharacterController::_height)
        .Field("_radius", &CharacterController::_radius)
        .Field("_skinWidth", &CharacterController::_skinWidth)
        .Field("_stepOffset", &CharacterController::_stepOffset)
        .Field("_slopeLimit", &CharacterController::_slopeLimit)
        .Field("_minMoveDistance", &CharacterController::_minMoveDistance)
        .Field("_enableOverlapRecovery", &CharacterController::_enableOverlapRecovery);
}

GR_REGISTER_COMPONENT(CharacterController);

}  // namespace engine
