#pragma once

#include "engine/math/Vector3.h"

namespace game {

// The centre line of the track segment the runner is on, in the runner's parent space: a point on
// the line and the horizontal direction of travel along it. Steering measures the runner's
// sideways offset from this line, across the direction of travel (positive to the right), so it
// keeps working after the track turns. The default line is the untouched track: through the
// origin along +z, where the offset is simply the x coordinate.
class TrackCentreLine {
public:
    TrackCentreLine() = default;
    // The direction is flattened onto the ground plane and normalised; a vertical or zero one
    // keeps +z, as there is no direction of travel to take from it.
    TrackCentreLine(const engine::Vector3& origin, const engine::Vector3& direction);

    const engine::Vector3& Origin() const { return _origin; }
    const engine::Vector3& Direction() const { return _direction; }
    // To the right of the direction of travel, on the ground plane.
    const engine::Vector3& Across() const { return _across; }

    // A point as (offset across, height above the origin, distance along the line from the origin).
    engine::Vector3 ToTrack(const engine::Vector3& point) const;
    engine::Vector3 FromTrack(const engine::Vector3& track) const;
    float Offset(const engine::Vector3& point) const;
    // The point moved across the line to the given offset; its height and its distance along the
    // line stay as they were.
    engine::Vector3 WithOffset(const engine::Vector3& point, float offset) const;
    // The point of the line nearest to the given one, at the line's height.
    engine::Vector3 Project(const engine::Vector3& point) const;

private:
    engine::Vector3 _origin = engine::Vector3::Zero();
    engine::Vector3 _direction = engine::Vector3::Forward();
    engine::Vector3 _across = engine::Vector3::Right();
};

}  // namespace game
