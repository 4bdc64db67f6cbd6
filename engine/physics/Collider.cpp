/*
 * Turns a collider's local shape into world-space geometry and links the collider to the
 * PhysicsWorld. Enabling registers it, disabling unregisters it, and shape changes are reported
 * while it has a slot. Placement is the common step: it combines Shape() with the transform's
 * rotation and scale, and the bounds, the closest point and the Bullet shape are all computed from
 * its result. The shape kinds are handled by a switch in each of these, so a new kind needs a case
 * in every one.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsState.h"
#include "engine/serialization/ComponentRegistry.h"

namespace engine {

namespace {

Vector3 Abs(const Vector3& v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Any index other than 0 or 2 means up, which matches the Y default of capsules.
Vector3 AxisVector(int32_t axis) {
    if (axis == 0) return Vector3::Right();
    if (axis == 2) return Vector3::Forward();
    return Vector3::Up();
}

// The smallest size we build a volume with: a collider scaled to nothing still has to be a valid
// convex shape for the collision code.
constexpr float MinimumHalfSize = 1e-4f;

}  // namespace

Collider::~Collider() = default;

void Collider::SetIsTrigger(bool isTrigger) {
    if (_isTrigger == isTrigger) return;
    _isTrigger = isTrigger;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    // Without a slot there is nothing to report, so setters may be called before the collider is
    // registered.
    if (_slot != nullptr) PhysicsWorld::Of(Owner().GetWorld()).ShapeChanged(*this);
}

void Collider::OnEnable() { PhysicsWorld::Of(Owner().GetWorld()).Register(*this); }

void Collider::OnDisable() {
    // Disabling clears the enabled flag first and deactivation clears the hierarchy flag first; a
    // stop with both still set is the engine destroying the collider or its object.
    const bool destroying = Enabled() && Owner().ActiveInHierarchy();
    // FindSystem can return null, in which case there is nothing to unregister from.
    if (PhysicsWorld* world = Owner().GetWorld().FindSystem<PhysicsWorld>()) world->Unregister(*this, destroying);
}

Rigidbody* Collider::AttachedRigidbody() const {
    // A character controller moves itself, so it never belongs to a body, not even one on a
    // parent.
    if (dynamic_cast<const CharacterController*>(this) != nullptr) return nullptr;
    // Searches the collider's own object first, then its ancestors, and the nearest active body
    // wins. A disabled body does not end the search: one further up can still be found.
    for (const Transform* t = &GetTransform(); t != nullptr; t = t->Parent()) {
        const SceneObject& o = t->Owner();
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            Component& c = o.ComponentAt(i);
            // Compares the exact type, which is what makes the static_cast below valid. Dead
            // components are passed over.
            if (&c.TypeInfo() != &TypeInfoOf<Rigidbody>() || !c.IsAlive()) continue;
            if (c.IsActiveAndEnabled()) return static_cast<Rigidbody*>(&c);
        }
    }
    return nullptr;
}

ColliderPlacement Collider::Placement() const {
    const Transform& t = GetTransform();
    const ColliderShape shape = Shape();
    ColliderPlacement p;
    p.kind = shape.kind;
    p.rotation = shape.upright ? Quaternion::Identity() : t.Rotation();
    const Vector3 scale = t.LossyScale();
    // A mirrored object has negative scale; sizes use the absolute values so that extents and
    // radii stay non-negative.
    const Vector3 a = Abs(scale);
    p.position = t.TransformPoint(shape.center);
    switch (shape.kind) {
        // Size (2, 1, 1) under scale (-3, 1, 1) gives half extents (3, 0.5, 0.5).
        case ColliderShapeKind::Box: p.halfExtents = Vector3::Scale(Abs(shape.size), a) * 0.5f; break;
        // A sphere cannot be stretched, so the largest axis scale applies: radius 0.5 under scale
        // (1, 2, 3) becomes 1.5.
        case ColliderShapeKind::Sphere: p.radius = std::fabs(shape.radius) * std::max({a.x, a.y, a.z}); break;
        case ColliderShapeKind::Capsule: {
            const int32_t axis = std::clamp(shape.direction, 0, 2);
            // The radius follows the larger scale of the two axes across the capsule, the height
            // the scale along it.
            const float across = axis == 0 ? std::max(a.y, a.z) : axis == 1 ? std::max(a.x, a.z) : std::max(a.x, a.y);
            p.radius = std::fabs(shape.radius) * across;
            const float height = std::fabs(shape.height) * a[axis];
            // Half the distance between the cap centres. Height 2 and radius 0.5 along Y under
            // scale (1, 2, 1) give 4 * 0.5 - 0.5 = 1.5; under (2, 1, 1) the radius becomes 1 and
            // nothing is left, a sphere.
            p.halfSegment = std::max(0.0f, height * 0.5f - p.radius);
            p.direction = axis;
            break;
        }
        case ColliderShapeKind::ConvexMesh:
            // The scale keeps its sign so that a mirrored mesh stays mirrored. The points are
            // shared unscaled, and whoever reads them must apply the scale.
            p.scale = scale;
            p.points = shape.points;
            break;
    }
    return p;
}

Bounds Collider::GetBounds() const {
    const ColliderPlacement p = Placement();
    // A convex mesh without points keeps these bounds: zero size, at the collider's position.
    Bounds b(p.position, Vector3::Zero());
    switch (p.kind) {
        case ColliderShapeKind::Box: {
            // The extents of a turned box: each world axis takes |R| times the local extents.
            const Vector3 ax = p.rotation * Vector3(p.halfExtents.x, 0, 0);
            const Vector3 ay = p.rotation * Vector3(0, p.halfExtents.y, 0);
            const Vector3 az = p.rotation * Vector3(0, 0, p.halfExtents.z);
            // Half extents of (1, 1, 1) turned 45 degrees about Y give about (1.414, 1, 1.414).
            b.extents = Abs(ax) + Abs(ay) + Abs(az);
            break;
        }
        case ColliderShapeKind::Sphere: b.extents = Vector3(p.radius, p.radius, p.radius); break;
        case ColliderShapeKind::Capsule: {
            const Vector3 half = p.rotation * AxisVector(p.direction) * p.halfSegment;
            // The turned half segment reaches the cap centres, and the radius is added on every
            // axis.
            b.extents = Abs(half) + Vector3(p.radius, p.radius, p.radius);
            break;
        }
        case ColliderShapeKind::ConvexMesh:
            if (p.points != nullptr && !p.points->empty()) {
                bool first = true;
                for (const Vector3& v : *p.points) {
                    const Vector3 w = p.position + p.rotation * Vector3::Scale(v, p.scale);
                    // The first point replaces the starting bounds; otherwise the collider's
                    // position would be included even when the mesh lies away from it.
                    if (first) {
                        b = Bounds(w, Vector3::Zero());
                        first = false;
                    } else {
                        b.Encapsulate(w);
                    }
                }
            }
            break;
    }
    return b;
}

Vector3 Collider::ClosestPoint(const Vector3& position) const {
    const ColliderPlacement p = Placement();
    switch (p.kind) {
        case ColliderShapeKind::Box: {
            const Quaternion inverse = Quaternion::Inverse(p.rotation);
            // In the box's own space the nearest point is a plain clamp for each axis. A point
            // inside passes through unchanged but for rounding.
            Vector3 local = inverse * (position - p.position);
            local.x = std::clamp(local.x, -p.halfExtents.x, p.halfExtents.x);
            local.y = std::clamp(local.y, -p.halfExtents.y, p.halfExtents.y);
            local.z = std::clamp(local.z, -p.halfExtents.z, p.halfExtents.z);
            return p.position + p.rotation * local;
        }
        case ColliderShapeKind::Sphere: {
            const Vector3 d = position - p.position;
            const float length = d.Magnitude();
            // A point inside is its own closest point. Past this line length is greater than a
            // non-negative radius, so the division is never by zero.
            if (length <= p.radius) return position;
            return p.position + d * (p.radius / length);
        }
        case ColliderShapeKind::Capsule: {
            const Vector3 axis = p.rotation * AxisVector(p.direction);
            // Finds the nearest point on the line between the cap centres, then treats the rest as
            // a sphere around it. With half segment and radius 0.5, a point 2 above the centre
            // gives 0.5 along and a result 1 above.
            const float along = std::clamp(Vector3::Dot(position - p.position, axis), -p.halfSegment, p.halfSegment);
            const Vector3 core = p.position + axis * along;
            const Vector3 d = position - core;
            const float length = d.Magnitude();
            if (length <= p.radius) return position;
            return core + d * (p.radius / length);
        }
        case ColliderShapeKind::ConvexMesh: {
            if (p.points == nullptr || p.points->empty()) return p.position;
            btConvexHullShape hull;
            // Passing false puts off the bounding box update, which recalcLocalAabb then does once
            // for all points.
            for (const Vector3& v : *p.points) hull.addPoint(physics_detail::ToBt(Vector3::Scale(v, p.scale)), false);
            hull.recalcLocalAabb();
            // Without a margin the distance is measured to the hull itself and not to a shell
            // around it.
            hull.setMargin(0.0f);
            btSphereShape point(0.0f);
            btVoronoiSimplexSolver simplex;
            btGjkEpaPenetrationDepthSolver depth;
            // The query point is a sphere of radius zero and goes in as A, the hull as B. The
            // order matters: the point reported at the end lies on B.
            btGjkPairDetector gjk(&point, &hull, &simplex, &depth);
            btGjkPairDetector::ClosestPointInput input;
            input.m_transformA = btTransform(btQuaternion::getIdentity(), physics_detail::ToBt(position));
            input.m_transformB = btTransform(physics_detail::ToBt(p.rotation), physics_detail::ToBt(p.position));
            btPointCollector result;
            gjk.getClosestPoints(input, result, nullptr);
            // A distance of zero or less means the point touches the hull or is inside it, and it
            // is returned as given, like in the other shapes.
            if (!result.m_hasResult || result.m_distance <= 0.0f) return position;
            return physics_detail::FromBt(result.m_pointInWorld);
        }
    }
    return position;
}

namespace physics_detail {

// Holds only rotation and position; BuildShape has already worked the scale into the shape's
// dimensions.
btTransform WorldPlacement(const Collider& collider) {
    const ColliderPlacement p = collider.Placement();
    return btTransform(ToBt(p.rotation), ToBt(p.position));
}

// The caller owns the result, which is null for a convex mesh without points. scaleOut is written
// in either case, with the signed world scale.
std::unique_ptr<btCollisionShape> BuildShape(const Collider& collider, Vector3& scaleOut) {
    const ColliderPlacement p = collider.Placement();
    scaleOut = collider.GetTransform().LossyScale();
    switch (p.kind) {
        case ColliderShapeKind::Box: {
            const Vector3 half =
                Vector3::Max(p.halfExtents, Vector3(MinimumHalfSize, MinimumHalfSize, MinimumHalfSize));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin lives inside a box; thin boxes need a thinner one to keep their shape.
            const float smallest = std::min({half.x, half.y, half.z});
            // Smallest half extent 0.05 gives a margin of 0.01; from 0.2 upward it stays at 0.04.
            box->setMargin(std::min(0.04f, smallest * 0.2f));
            return box;
        }
        case ColliderShapeKind::Sphere: return std::make_unique<btSphereShape>(std::max(p.radius, MinimumHalfSize));
        case ColliderShapeKind::Capsule: {
            const float r = std::max(p.radius, MinimumHalfSize);
            // Bullet takes a capsule's height as the distance between the cap centres. A capsule 2
            // high with radius 0.5 passes 1 here; passing the whole height would make it too long.
            const float segment = p.halfSegment * 2.0f;
            if (p.direction == 0) return std::make_unique<btCapsuleShapeX>(r, segment);
            if (p.direction == 2) return std::make_unique<btCapsuleShapeZ>(r, segment);
            return std::make_unique<btCapsuleShape>(r, segment);
        }
        case ColliderShapeKind::ConvexMesh: {
            if (p.points == nullptr || p.points->empty()) return nullptr;
            auto hull = std::make_unique<btConvexHullShape>();
            for (const Vector3& v : *p.points) hull->addPoint(ToBt(Vector3::Scale(v, p.scale)), false);
            hull->recalcLocalAabb();
            // A hull's margin grows it outward; keep it to a centimetre.
            hull->setMargin(0.01f);
            return hull;
        }
    }
    return nullptr;
}

}  // namespace physics_detail

// Fields written by files land before the collider first joins the world (loading holds the
// enable hooks back), so they need no setter.
void Collider::DeclareFields(Declaration<Collider>& d) { d.Field("_isTrigger", &Collider::_isTrigger); }

}  // namespace engine
