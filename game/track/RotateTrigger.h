#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A zone where the track turns: the runner turns to an absolute facing, so two Right zones in a
// row leave it facing +x, and the track's centre line is laid through the zone.
class RotateTrigger : public engine::Component {
public:
    enum class Direction : int32_t { Right = 0, Left = 1 };

    // The facing (Euler degrees) a direction turns the runner to; ArgumentOutOfRangeError for a
    // value that is neither Right nor Left.
    static engine::Vector3 Orientation(Direction direction);

    Direction GetDirection() const { return _direction; }

    void OnTriggerEnter(engine::Collider& other) override;

    static void DeclareFields(engine::Declaration<RotateTrigger>& d);
    friend void DeclareEnum(engine::EnumDeclaration<Direction>& e) {
        e.Value("Right", Direction::Right).Value("Left", Direction::Left);
    }

private:
    static void TurnCamera(float fromYaw, float toYaw);

    // editor-set
    Direction _direction = Direction::Right;
};

}  // namespace game
