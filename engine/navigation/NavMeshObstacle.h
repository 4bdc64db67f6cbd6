#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/Declaration.h"

namespace engine {

enum class NavMeshObstacleShape : int32_t { Capsule = 0, Box = 1 };
void DeclareEnum(EnumDeclaration<NavMeshObstacleShape>& e);

// A volume that carves a hole into every agent type's mesh while it runs and carving is on: an
// upright cylinder (a capsule's footprint) or a box turned about the vertical. The hole is cut in
// the background and shows in queries from the end of a later frame; until then queries see the
// mesh without it. A carving obstacle that moves more than MoveThreshold is carved anew where it
// stands.
class NavMeshObstacle final : public Component {
public:
    static void DeclareFields(Declaration<NavMeshObstacle>& d);

    NavMeshObstacleShape Shape() const { return _shape; }
    void SetShape(NavMeshObstacleShape shape);
    Vector3 Center() const { return _center; }
    void SetCenter(const Vector3& center);
    // Box: full size.
    Vector3 Size() const { return _size; }
    void SetSize(const Vector3& size);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    bool Carving() const { return _carving; }
    void SetCarving(bool carving);
    // Kept for content; carving always follows the obstacle whether it moves or not.
    bool CarveOnlyStationary() const { return _carveOnlyStationary; }
    void SetCarveOnlyStationary(bool value) { _carveOnlyStationary = value; }
    float MoveThreshold() const { return _moveThreshold; }
    void SetMoveThreshold(float distance) { _moveThreshold = distance; }

    // Whether the obstacle is carving (or waits to be carved).
    bool IsCarving() const { return _id != 0; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationWorld;
    void Refresh();
    void Carve();
    void Uncarve();

    NavMeshObstacleShape _shape = NavMeshObstacleShape::Capsule;
    Vector3 _center;
    Vector3 _size = Vector3::One();
    float _radius = 0.5f;
    float _height = 2.0f;
    bool _carving = false;
    bool _carveOnlyStationary = true;
    float _moveThreshold = 0.1f;
    uint32_t _id = 0;  // carving under this id
};

}  // namespace engine
