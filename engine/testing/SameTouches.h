#pragma once

#include <vector>

#include "engine/input/Touch.h"

namespace engine::testing {

// Exactly the same touches, field by field: a replay must reproduce the recorded floats bit for
// bit, and Vector2's own == forgives small differences.
inline bool SameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Touch& x = a[i];
        const Touch& y = b[i];
        if (x.fingerId != y.fingerId || x.phase != y.phase || x.position.x != y.position.x ||
            x.position.y != y.position.y || x.deltaPosition.x != y.deltaPosition.x ||
            x.deltaPosition.y != y.deltaPosition.y)
            return false;
    }
    return true;
}

}  // namespace engine::testing
