#include "game/gameplay/TrackCentreLine.h"

#include <cmath>

namespace game {

using engine::Vector3;

TrackCentreLine::TrackCentreLine(const Vector3& origin, const Vector3& direction) : _origin(origin) {
    const Vector3 flat(direction.x, 0.0f, direction.z);
    const float length = std::sqrt(flat.x * flat.x + flat.z * flat.z);
    if (length > 1e-5f && std::isfinite(length)) _direction = Vector3(flat.x / length, 0.0f, flat.z / length);
    // Cross(Up, direction): the right-hand side in our left-handed, y-up space.
    _across = Vector3(_direction.z, 0.0f, -_direction.x);
}

// Written out per component so that the untouched line (origin zero, along +z) maps a point to
// itself bit for bit: its offset is its x and nothing else creeps in.
Vector3 TrackCentreLine::ToTrack(const Vector3& point) const {
    const Vector3 d = point - _origin;
    return {d.x * _across.x + d.z * _across.z, d.y, d.x * _direction.x + d.z * _direction.z};
}

Vector3 TrackCentreLine::FromTrack(const Vector3& track) const {
    return {_origin.x + _across.x * track.x + _direction.x * track.z, _origin.y + track.y,
            _origin.z + _across.z * track.x + _direction.z * track.z};
}

float TrackCentreLine::Offset(const Vector3& point) const {
    return (point.x - _origin.x) * _across.x + (point.z - _origin.z) * _across.z;
}

Vector3 TrackCentreLine::WithOffset(const Vector3& point, float offset) const {
    const Vector3 track = ToTrack(point);
    Vector3 moved = FromTrack({offset, 0.0f, track.z});
    moved.y = point.y;
    return moved;
}

Vector3 TrackCentreLine::Project(const Vector3& point) const {
    const Vector3 track = ToTrack(point);
    return FromTrack({0.0f, 0.0f, track.z});
}

}  // namespace game
