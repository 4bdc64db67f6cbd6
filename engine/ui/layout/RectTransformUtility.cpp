/*
 * Turns screen points into points on a UI rectangle by casting a ray at the rectangle's plane. The
 * calls build on each other: the hit test uses the local point, which uses the world point, which
 * uses the ray. A null camera is a normal case and stands for an overlay canvas.
 */
#include "engine/ui/layout/RectTransformUtility.h"

#include "engine/math/Plane.h"
#include "engine/render/components/Camera.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

Ray RectTransformUtility::ScreenPointToRay(Camera* camera, Vector2 screenPoint) {
    if (camera != nullptr) return camera->ScreenPointToRay(Vector3(screenPoint.x, screenPoint.y, 0.0f));
    // Overlays stand at z = 0 (or near it): start well in front of them.
    return Ray(Vector3(screenPoint.x, screenPoint.y, -100000.0f), Vector3::Forward());
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Camera* camera, Vector3& worldPoint) {
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    // The plane passes through the pivot, and its normal points back along the element's own z
    // axis, so rotated elements are hit correctly too.
    const Plane plane(rect.Rotation() * Vector3::Back(), rect.Position());
    float distance = 0;
    // On a miss the output is left as the caller had it, so check the result before using it.
    if (!plane.Raycast(ray, distance)) return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screenPoint,
                                                              Camera* camera, Vector2& localPoint) {
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, world)) return false;
    const Vector3 local = rect.InverseTransformPoint(world);
    localPoint = Vector2(local.x, local.y);
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect, Vector2 screenPoint,
                                                        Camera* camera) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    // The local point and GetRect are both relative to the pivot, so they compare directly.
    return rect.GetRect().Contains(local);
}

Vector2 RectTransformUtility::WorldToScreenPoint(Camera* camera, const Vector3& worldPoint) {
    // Drops z, which matches the camera-less ray: it keeps the same x and y all along its way.
    if (camera == nullptr) return Vector2(worldPoint.x, worldPoint.y);
    const Vector3 s = camera->WorldToScreenPoint(worldPoint);
    return Vector2(s.x, s.y);
}

}  // namespace engine
