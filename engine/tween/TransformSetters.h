#pragma once

// The setters of the transform shorthands, as named types rather than lambdas: the tween step
// recognises their apply functions and calls them directly, which keeps the most common tweens
// (moves and scales) close to the cost of writing the transforms by hand. Tween module only.

#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"
#include "engine/tween/TweenRecord.h"

namespace engine::detail {

struct SetPositionOf {
    Transform* transform;
    void operator()(const Vector3& v) const { transform->SetPosition(v); }
};

struct SetLocalPositionOf {
    Transform* transform;
    void operator()(const Vector3& v) const { transform->SetLocalPosition(v); }
};

struct SetLocalScaleOf {
    Transform* transform;
    void operator()(const Vector3& v) const { transform->SetLocalScale(v); }
};

}  // namespace engine::detail
