#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace engine {
class Mesh;
class MeshCollider;
template <class T>
class Declaration;
template <class E>
class EnumDeclaration;
}  // namespace engine

namespace library {

// A convex trigger shaped like a slice of a cylinder: a sector of Radius and Angle (degrees)
// around the forward axis, Height tall and centred on that height, along any axis. It makes the
// mesh itself and hands it to the mesh collider on its object, which it keeps convex and a
// trigger: every rebuild sets the trigger flag again, whatever was written to IsTrigger meanwhile.
// Rebuilds happen only at creation and when a value changes.
class ConeCollider : public engine::Component {
public:
    enum class Direction : int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };
    // At most this many degrees per rim segment.
    static constexpr float DegreesPerSegment = 12.5f;

    float Angle() const { return _angle; }
    void SetAngle(float angle);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    bool IsTrigger() const;
    void SetIsTrigger(bool isTrigger);
    void Set(float angle, float radius);

    // The mesh of the last rebuild (vertices and triangles), none before the first.
    const engine::Mesh* GeneratedMesh() const { return _mesh.get(); }
    engine::MeshCollider* Collider() const;

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<ConeCollider>& d);

private:
    void UpdateMeshCollider();

    engine::Vector3 _center;                          // editor-set
    float _angle = 30;                                // editor-set
    float _radius = 2;                                // editor-set
    float _height = 1;                                // editor-set
    Direction _direction = Direction::YAxis;          // editor-set
    engine::Ref<engine::MeshCollider> _meshCollider;  // editor-set, else taken on the first build
    std::shared_ptr<engine::Mesh> _mesh;
};

void DeclareEnum(engine::EnumDeclaration<ConeCollider::Direction>& e);

}  // namespace library
