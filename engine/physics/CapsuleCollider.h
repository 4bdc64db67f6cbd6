#pragma once

#include "engine/physics/Collider.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// A capsule around Center along one local axis. Height is the whole length, caps included; a
// height below twice the radius makes a sphere.
class CapsuleCollider : public Collider {
public:
    static void DeclareFields(engine::Declaration<CapsuleCollider>& d);
    enum class Direction : int32_t { XAxis = 0, YAxis = 1, ZAxis = 2 };
    friend void DeclareEnum(engine::EnumDeclaration<Direction>& e) {
        e.Value("XAxis", Direction::XAxis).Value("YAxis", Direction::YAxis).Value("ZAxis", Direction::ZAxis);
    }

    Vector3 Center() const { return _center; }
    void SetCenter(const Vector3& center);
    float Radius() const { return _radius; }
    void SetRadius(float radius);
    float Height() const { return _height; }
    void SetHeight(float height);
    Direction GetDirection() const { return _direction; }
    // Values outside XAxis..ZAxis are refused (ArgumentOutOfRangeError).
    void SetDirection(Direction direction);

    ColliderShape Shape() const override;

private:
    Vector3 _center;
    float _radius = 0.5f;
    float _height = 2.0f;
    Direction _direction = Direction::YAxis;
};

}  // namespace engine
