/*
 * Turns an obstacle's fields and transform into a world-space shape and queues it as a command for
 * the navigation worker. The setters that affect the hole end in Refresh, which carves or uncarves
 * depending on the carving flag and on whether the component is active. Carve also keeps a record
 * in the navigation state, which the end-of-frame swap compares with the transform to notice
 * moves.
 */
#include "engine/navigation/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/navigation/NavigationWorld.h"
#include "engine/navigation/internal/NavState.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {

using namespace navigation_detail;

namespace {
void CheckSize(float value, const char* what) {
    // The negated comparison also refuses NaN, which fails every comparison; isfinite then refuses
    // infinity.
    if (!(value >= 0.0f) || !std::isfinite(value))
        throw ArgumentOutOfRangeError(std::string("A navigation obstacle's ") + what +
                                      " must be finite and not negative.");
}
}  // namespace

void NavMeshObstacle::SetShape(NavMeshObstacleShape shape) {
    _shape = shape;
    Refresh();
}
void NavMeshObstacle::SetCenter(const Vector3& center) {
    _center = center;
    Refresh();
}
void NavMeshObstacle::SetSize(const Vector3& size) {
    // All three sides are checked before the field is written, so a throw leaves the old size and
    // hole as they were.
    CheckSize(size.x, "size");
    CheckSize(size.y, "size");
    CheckSize(size.z, "size");
    _size = size;
    Refresh();
}
void NavMeshObstacle::SetRadius(float radius) {
    CheckSize(radius, "radius");
    _radius = radius;
    Refresh();
}
void NavMeshObstacle::SetHeight(float height) {
    CheckSize(height, "height");
    _height = height;
    Refresh();
}
void NavMeshObstacle::SetCarving(bool carving) {
    _carving = carving;
    Refresh();
}

void NavMeshObstacle::OnEnable() { Refresh(); }
void NavMeshObstacle::OnDisable() { Uncarve(); }

void NavMeshObstacle::Refresh() {
    if (_carving && IsActiveAndEnabled())
        Carve();
    else
        Uncarve();
}

void NavMeshObstacle::Carve() {
    State& s = NavigationWorld::Of(Owner().GetWorld()).GetState();
    // A second carve keeps the id, so its command replaces the earlier hole instead of adding
    // another.
    if (_id == 0) _id = s.nextObstacleId++;
    const Transform& t = GetTransform();
    const Vector3 scale = t.LossyScale();
    // Mirrored transforms have negative scale, which would otherwise give negative extents.
    const Vector3 a(std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z));
    ObstacleShape shape;
    const Vector3 centre = t.TransformPoint(_center);
    if (_shape == NavMeshObstacleShape::Box) {
        shape.box = true;
        shape.position = centre;
        shape.halfExtents = Vector3::Scale(_size, a) * 0.5f;
        const Vector3 f = t.Forward();
        // Keeps just the turn about the vertical: forward (0, 0, 1) gives 0, forward (1, 0, 0)
        // gives pi/2.
        shape.yRadians = std::atan2(f.x, f.z);
    } else {
        // The larger horizontal scale keeps the footprint round: radius 0.5 under scale (2, 1, 3)
        // becomes 1.5.
        shape.radius = _radius * std::max(a.x, a.z);
        shape.height = _height * a.y;
        // A cylinder is placed by its base: height 2 at scale 1 puts it 1 below the centre.
        shape.position = centre - Vector3(0, shape.height * 0.5f, 0);
    }
    ObstacleRecord& record = s.obstacles[_id];
    record.obstacle = this;
    record.ref = Ref<NavMeshObstacle>(this);
    record.version = t.Version();
    record.shape = shape;
    s.Send(ObstacleCommand{_id, false, shape});
}

void NavMeshObstacle::Uncarve() {
    if (_id == 0) return;
    if (NavigationWorld* w = Owner().GetWorld().FindSystem<NavigationWorld>()) {
        State& s = w->GetState();
        s.obstacles.erase(_id);
        s.Send(ObstacleCommand{_id, true, {}});
    }
    // Cleared even when there is no navigation world, so the next Carve takes a new id.
    _id = 0;
}

void DeclareEnum(EnumDeclaration<NavMeshObstacleShape>& e) {
    e.Value("Capsule", NavMeshObstacleShape::Capsule).Value("Box", NavMeshObstacleShape::Box);
}

void NavMeshObstacle::DeclareFields(Declaration<NavMeshObstacle>& d) {
    d.Field("_shape", &NavMeshObstacle::_shape)
        .Field("_center", &NavMeshObstacle::_center)
        .Field("_size", &NavMeshObstacle::_size)
        .Field("_radius", &NavMeshObstacle::_radius)
        .Field("_height", &NavMeshObstacle::_height)
        .Field("_carving", &NavMeshObstacle::_carving)
        .Field("_carveOnlyStationary", &NavMeshObstacle::_carveOnlyStationary)
        .Field("_moveThreshold", &NavMeshObstacle::_moveThreshold);
}

GR_REGISTER_COMPONENT(NavMeshObstacle);

}  // namespace engine
