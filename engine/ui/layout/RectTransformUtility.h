#pragma once

#include "engine/math/Ray.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

class Camera;
class RectTransform;

// Screen points and UI rectangles. Screen points are pixels from the bottom-left corner. Without a
// camera (overlay canvases) a screen point is a world point (x, y) looking along +z.
class RectTransformUtility {
public:
    // The ray a screen point stands for.
    static Ray ScreenPointToRay(Camera* camera, Vector2 screenPoint);
    // Where the screen point's ray meets the rectangle's plane, in world space. False when the
    // plane is edge-on or behind.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Camera* camera,
                                                   Vector3& worldPoint);
    // The same in the rectangle's local space, relative to its pivot.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint, Camera* camera,
                                                   Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint, Camera* camera = nullptr);
    static Vector2 WorldToScreenPoint(Camera* camera, const Vector3& worldPoint);
};

}  // namespace engine
