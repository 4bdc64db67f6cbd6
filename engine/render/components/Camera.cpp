/*
 * Derives a camera's pixel rectangle and matrices and converts points between world, viewport and
 * screen space. The conversions meet in viewport space: the view and projection matrices link it
 * to the world, and the pixel rectangle links it to the screen. Sizes and matrices are computed
 * anew on each call, so a changed target, screen or transform takes effect at once. OnEnable
 * enters the camera in its world's RenderSystem, whose lists the static lookups read, and
 * OnDisable takes it out.
 */
#include "engine/render/components/Camera.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/assets/RenderAssetFields.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

// Returns the first marked camera in the system's sorted list. The world check comes first because
// the lookup goes through the current world's system.
Camera* Camera::Main() {
    if (!World::HasCurrent()) return nullptr;
    for (Camera* c : RenderSystem::Current().SortedCameras())
        if (c->_isMain) return c;
    return nullptr;
}

std::vector<Camera*> Camera::AllCameras() {
    if (!World::HasCurrent()) return {};
    return RenderSystem::Current().Cameras();
}

// The limits keep the angle away from 0 and 180 degrees, where the tangent of the half angle is
// zero or unbounded and a perspective matrix breaks down.
void Camera::SetFieldOfView(float degrees) { _fieldOfView = std::clamp(degrees, 0.00001f, 179.0f); }

void Camera::TargetSize(int32_t& width, int32_t& height) const {
    if (_target != nullptr) {
        width = _target->Width();
        height = _target->Height();
    } else {
        const ScreenState& s = Owner().GetWorld().GetScreen();
        // A screen reported as zero pixels, for example, counts as one pixel.
        width = std::max(1, s.width);
        height = std::max(1, s.height);
    }
}

// Clamps the edges rather than the size, so a rectangle hanging over the border is cut, not
// shifted. With x = -0.25 and width = 0.5 on an 800-pixel target the edges become 0 and 0.25,
// which gives 200 pixels from the left. A negative width or height ends up as 0.
Rect Camera::PixelRect() const {
    int32_t w = 0, h = 0;
    TargetSize(w, h);
    const float x0 = std::clamp(_rect.x, 0.0f, 1.0f), y0 = std::clamp(_rect.y, 0.0f, 1.0f);
    const float x1 = std::clamp(_rect.x + _rect.width, 0.0f, 1.0f), y1 = std::clamp(_rect.y + _rect.height, 0.0f, 1.0f);
    return Rect(x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h);
}

// Rounds to the nearest pixel and returns at least 1, which keeps Aspect() from dividing by zero.
int32_t Camera::PixelWidth() const { return std::max(1, static_cast<int32_t>(PixelRect().width + 0.5f)); }
int32_t Camera::PixelHeight() const { return std::max(1, static_cast<int32_t>(PixelRect().height + 0.5f)); }
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight()); }

// Uses position and rotation with unit scale, so scaling the camera's object does not distort the
// view. Depth in camera space grows forwards.
Matrix4x4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    return Matrix4x4::Inverse(Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()));
}

Matrix4x4 Camera::ProjectionMatrix() const {
    // The planes are corrected here because their setters accept any value. Near must be above
    // zero and far beyond near, or the projection would divide by zero.
    const float nearPlane = std::max(_near, 0.00001f);
    const float farPlane = std::max(_far, nearPlane + 0.001f);
    if (_orthographic) {
        // The size is half the height: size 5 at aspect 1.6 shows 16 by 10 units.
        const float h = _orthographicSize, w = h * Aspect();
        return Matrix4x4::Ortho(-w, w, -h, h, nearPlane, farPlane);
    }
    return Matrix4x4::Perspective(_fieldOfView, Aspect(), nearPlane, farPlane);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector3 v = WorldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = ProjectionMatrix() * Vector4(v, 1.0f);
    // A perspective w of zero means the point lies level with the camera, where no projection
    // exists; the centre is returned instead. Points behind the camera still get an x and y, so
    // callers must look at the sign of z.
    if (clip.w == 0.0f) return {0.5f, 0.5f, v.z};
    return {clip.x / clip.w * 0.5f + 0.5f, clip.y / clip.w * 0.5f + 0.5f, v.z};
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& p) const {
    const Rect r = PixelRect();
    return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& p) const {
    const Rect r = PixelRect();
    // An empty pixel rectangle gives 0 instead of a division by zero.
    return {r.width != 0 ? (p.x - r.x) / r.width : 0.0f, r.height != 0 ? (p.y - r.y) / r.height : 0.0f, p.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& p) const {
    // Un-project the point on the near plane and walk along the ray to the asked distance, so
    // that z is the distance in front of the camera for both projections.
    const Matrix4x4 invProj = Matrix4x4::Inverse(ProjectionMatrix());
    // Maps 0..1 to -1..1, so 0.75 becomes 0.5; the z of -1 is the near plane.
    const Vector3 ndc(p.x * 2 - 1, p.y * 2 - 1, -1);
    const Vector3 onNear = invProj.MultiplyPoint(ndc);
    Vector3 viewPoint;
    if (_orthographic) {
        viewPoint = Vector3(onNear.x, onNear.y, p.z);
    } else {
        // Perspective rays start at the camera, so scaling the near point slides it along its ray:
        // with near at 0.3 and z = 3 the factor is 10. Orthographic rays are parallel, so there x
        // and y stay and z is replaced.
        viewPoint = onNear * (p.z / onNear.z);
    }
    const Transform& t = GetTransform();
    // This must remain the exact inverse of WorldToCameraMatrix, unit scale included, or round
    // trips would drift.
    return Matrix4x4::TRS(t.Position(), t.Rotation(), Vector3::One()).MultiplyPoint3x4(viewPoint);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// Takes two points under the same viewport position, one on the near plane and one a unit deeper.
// The near limit matches the one in ProjectionMatrix.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Vector3 a = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, std::max(_near, 0.00001f)));
    const Vector3 b = ViewportToWorldPoint(Vector3(viewport.x, viewport.y, std::max(_near, 0.00001f) + 1.0f));
    return Ray(a, b - a);
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::DeclareFields(Declaration<Camera>& d) {
    // The strings are names of their own and need not match the members: "_nearClipPlane" binds
    // _near.
    d.Field("_isMain", &Camera::_isMain)
        .Field("_fieldOfView", &Camera::_fieldOfView)
        .Field("_nearClipPlane", &Camera::_near)
        .Field("_farClipPlane", &Camera::_far)
        .Field("_orthographic", &Camera::_orthographic)
        .Field("_orthographicSize", &Camera::_orthographicSize)
        .Field("_backgroundColor", &Camera::_background)
        .Field("_clearFlags", &Camera::_clearFlags)
        .Field("_depth", &Camera::_depth)
        .Field("_cullingMask", &Camera::_cullingMask)
        .Field("_allowMSAA", &Camera::_allowMsaa)
        .Field("_depthTextureMode", &Camera::_depthTextureMode)
        .Field("_rect", &Camera::_rect)
        .Field("_targetTexture", &Camera::_target);
}
GR_REGISTER_COMPONENT(Camera);

void Camera::OnEnable() {
    _system = &RenderSystem::Of(Owner().GetWorld());
    _system->AddCamera(*this);
}

void Camera::OnDisable() {
    // Uses the system remembered by OnEnable, so the camera leaves the list it joined; a repeated
    // call finds null and does nothing.
    if (_system != nullptr) _system->RemoveCamera(*this);
    _system = nullptr;
    // The matrix kept from before the pause no longer describes the previous frame.
    _hasPrevious = false;
}

}  // namespace engine
