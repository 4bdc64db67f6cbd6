/*
 * Plain data for one UI vertex: position, color, texture coordinates.
 */
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

struct UIVertex {
    Vector3 position;
    Color color;
    Vector2 uv;
};

}  // namespace engine
