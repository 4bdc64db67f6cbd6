#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;
class Canvas;
class Graphic;

// A graphic under a screen point. Results come topmost first.
struct RaycastResult {
    Ref<SceneObject> object;
    Graphic* graphic = nullptr;
    Canvas* canvas = nullptr;  // the root canvas
    Camera* eventCamera = nullptr;
    int32_t sortingOrder = 0;
    int32_t depth = 0;  // drawing order within the canvas: higher is drawn later
    Vector3 worldPosition;
    Vector2 screenPosition;

    bool IsValid() const { return static_cast<bool>(object); }
};

}  // namespace engine
