/*
 * Builds the vertices and triangles of a cylinder slice and gives the vertices to a mesh collider.
 * The angle and radius setters rebuild the whole shape, but only for a changed value, and creation
 * runs the same rebuild. A rebuild finds or adds the collider, lays the slice out upright around
 * the origin, turns it to the chosen axis and shifts it by the centre. The trigger accessors go
 * straight to the collider and rebuild nothing.
 */
#include "library/shapes/ConeCollider.h"

#include <cmath>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/assets/Mesh.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::Vector3;

namespace {

// Negated rather than written as >=, so that a comparison with NaN counts as a difference.
bool Differs(float a, float b) { return !(std::fabs(a - b) < 0.000001f); }

}  // namespace

void ConeCollider::SetAngle(float angle) {
    if (!Differs(_angle, angle)) return;
    _angle = angle;
    UpdateMeshCollider();
}

void ConeCollider::SetRadius(float radius) {
    if (!Differs(_radius, radius)) return;
    _radius = radius;
    UpdateMeshCollider();
}

bool ConeCollider::IsTrigger() const {
    const engine::MeshCollider* collider = _meshCollider.Get();
    return collider != nullptr && collider->IsTrigger();
}

// Without a collider the value is dropped, not remembered for later.
void ConeCollider::SetIsTrigger(bool isTrigger) {
    if (engine::MeshCollider* collider = _meshCollider.Get()) collider->SetIsTrigger(isTrigger);
}

// Changes both values at the cost of one rebuild, where two setter calls could cost two.
void ConeCollider::Set(float angle, float radius) {
    if (engine::Math::Approximately(_angle, angle) && engine::Math::Approximately(_radius, radius)) return;
    _angle = angle;
    _radius = radius;
    UpdateMeshCollider();
}

void ConeCollider::OnCreate() { UpdateMeshCollider(); }

engine::MeshCollider* ConeCollider::Collider() const { return _meshCollider.Get(); }

void ConeCollider::UpdateMeshCollider() {
    if (!_meshCollider) {
        engine::MeshCollider* collider = GetComponent<engine::MeshCollider>();
        // The volume needs its collider; an object without one gets it.
        if (collider == nullptr) collider = &Owner().AddComponent<engine::MeshCollider>();
        _meshCollider = collider;
    }

    // NaN or a negative angle gives the fewest segments rather than a count from nothing.
    const float perSegment = _angle / DegreesPerSegment;
    // The number of rim points on each face: angle 30 gives 2.4, so 3. Two is the least that spans
    // an angle and keeps a - 1 above zero below; the cap of 10000 keeps the cast in range for a
    // huge or infinite angle.
    const int32_t a = perSegment > 2.0f ? static_cast<int32_t>(std::ceil(std::fmin(perSegment, 1.0e4f))) : 2;
    // Vertices per face, the axis point and the rim, and so the offset from a top vertex to the
    // one beneath it. The two faces take 6(a - 1) indices and the wall 6h, together 12a: for a =
    // 3, 8 vertices and 36 indices.
    const int32_t h = a + 1;
    std::vector<Vector3> vertices(static_cast<std::size_t>(2 * a + 2));
    std::vector<int32_t> indices(static_cast<std::size_t>(12 * a));
    auto mesh = std::make_shared<engine::Mesh>();

    auto at = [](int32_t i) { return static_cast<std::size_t>(i); };
    vertices[0] = Vector3(0, _height / 2, 0);
    vertices[at(h)] = Vector3(0, -_height / 2, 0);
    // Angle 30 with a = 3 gives yaws of -15, 0 and 15 degrees, symmetrical about forward.
    for (int32_t i = 0; i < a; ++i) {
        const float yaw =
            (_angle / static_cast<float>(a - 1) * static_cast<float>(i) - _angle / 2) * engine::Math::Deg2Rad;
        const Vector3 d(std::sin(yaw), 0, std::cos(yaw));
        vertices[at(i + 1)] = vertices[0] + d * _radius;
        vertices[at(i + 1 + h)] = vertices[at(i + 1)] + Vector3(0, -_height, 0);
    }
    // The faces are wound in opposite directions so that they face away from each other: for a =
    // 3, c = 2 gives 2, 1, 0 on top and 6, 4, 5 below.
    for (int32_t c = 2; c <= a; ++c) {
        const int32_t t = c - 2;
        const auto top = at(3 * t);
        indices[top] = c, indices[top + 1] = c - 1, indices[top + 2] = 0;
        const auto bottom = at(3 * (a - 1) + 3 * t);
        indices[bottom] = h + c, indices[bottom + 1] = h, indices[bottom + 2] = h + c - 1;
    }
    // The wall follows the whole edge of the face, axis point included, so it covers the two flat
    // sides as well as the curved one. The modulo closes the loop: for h = 4, k = 3 gives 3, 0, 4
    // and 3, 4, 7. The second triangles of the quads form their own block, starting 3h after the
    // first.
    for (int32_t k = 0; k < h; ++k) {
        const auto first = at(6 * (a - 1) + 3 * k);
        indices[first] = k % h, indices[first + 1] = (k + 1) % h, indices[first + 2] = (k + 1) % h + h;
        const auto second = at(9 * a - 3 + 3 * k);
        indices[second] = k % h, indices[second + 1] = (k + 1) % h + h, indices[second + 2] = k % h + h;
    }

    if (_direction != Direction::YAxis) {
        const engine::Quaternion turn =
            _direction == Direction::XAxis ? engine::Quaternion::Euler(0, 0, 90) : engine::Quaternion::Euler(90, 0, 0);
        for (Vector3& v : vertices) v = turn * v;
    }
    // Added after the turn, so that the centre keeps its meaning whatever the direction.
    for (Vector3& v : vertices) v = v + _center;

    mesh->Clear();
    mesh->SetVertices(vertices);
    mesh->SetTriangles(indices, 0);
    mesh->RecalculateNormals();
    _mesh = mesh;

    engine::MeshCollider& collider = *_meshCollider;
    // Gives the list away, so the mesh has to be filled before this.
    collider.SetVertices(std::move(vertices));
    collider.SetConvex(true);
    collider.SetIsTrigger(true);
}

void DeclareEnum(engine::EnumDeclaration<ConeCollider::Direction>& e) {
    e.Value("XAxis", ConeCollider::Direction::XAxis)
        .Value("YAxis", ConeCollider::Direction::YAxis)
        .Value("ZAxis", ConeCollider::Direction::ZAxis);
}

void ConeCollider::DeclareFields(engine::Declaration<ConeCollider>& d) {
    d.Field("_center", &ConeCollider::_center)
        .Field("_angle", &ConeCollider::_angle)
        .Field("_radius", &ConeCollider::_radius)
        .Field("_height", &ConeCollider::_height)
        .Field("_direction", &ConeCollider::_direction)
        .Field("_meshCollider", &ConeCollider::_meshCollider);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::ConeCollider);
