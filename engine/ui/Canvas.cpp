/*
 * Sizes and places a root screen-space canvas to match the screen or its camera, and works out
 * which canvas, camera and sorting order apply to a nested one. Enabling publishes the canvas in
 * its RectTransform's UIParts and registers it with the UI system. The walks up the parents find
 * canvases through that slot, so a disabled canvas is passed over. Setters that affect placement
 * apply it at once on an enabled canvas; otherwise OnEnable catches up.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/layout/CanvasScaler.h"
#include "engine/ui/layout/RectTransform.h"

namespace engine {

void Canvas::SetRenderMode(engine::RenderMode mode) {
    _renderMode = mode;
    if (IsActiveAndEnabled()) UpdatePlacement();
}

void Canvas::DeclareFields(Declaration<Canvas>& d) {
    // The string names the declared field, not the member: _camera is declared as _worldCamera, so
    // the two can be renamed separately.
    d.Field("_renderMode", &Canvas::_renderMode)
        .Field("_worldCamera", &Canvas::_camera)
        .Field("_planeDistance", &Canvas::_planeDistance)
        .Field("_sortingOrder", &Canvas::_sortingOrder)
        .Field("_overrideSorting", &Canvas::_overrideSorting)
        .Field("_scaleFactor", &Canvas::_scaleFactor)
        .Field("_referencePixelsPerUnit", &Canvas::_referencePixelsPerUnit);
}
GR_REGISTER_COMPONENT(Canvas);

Camera* Canvas::WorldCamera() const { return _camera.Get(); }

void Canvas::SetWorldCamera(Camera* camera) {
    _camera = camera;
    if (IsActiveAndEnabled()) UpdatePlacement();
}

void Canvas::SetPlaneDistance(float distance) {
    _planeDistance = distance;
    if (IsActiveAndEnabled()) UpdatePlacement();
}

void Canvas::SetScaleFactor(float factor) {
    // UpdatePlacement divides by this factor, so zero, negative and NaN input all become 0.0001.
    _scaleFactor = factor > 0.0001f ? factor : 0.0001f;
    if (IsActiveAndEnabled()) UpdatePlacement();
}

bool Canvas::IsRootCanvas() const {
    // Starting at the parent keeps the canvas from finding itself; plain transforms in between are
    // stepped over.
    for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent())
        if (const RectTransform* r = RectTransform::Of(*t); r != nullptr && r->UIParts().canvas != nullptr)
            return false;
    return true;
}

Canvas& Canvas::RootCanvas() {
    Canvas* root = this;
    for (const Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent())
        if (const RectTransform* r = RectTransform::Of(*t); r != nullptr && r->UIParts().canvas != nullptr)
            root = r->UIParts().canvas;
    return *root;
}

// Climbs canvas by canvas until one overrides or is the root. A nested canvas with order 3 under a
// root with order 5 yields 5, or 3 once it overrides.
int32_t Canvas::EffectiveSortingOrder() {
    for (Canvas* c = this;;) {
        if (c->_overrideSorting || c->IsRootCanvas()) return c->_sortingOrder;
        Canvas* parent = nullptr;
        for (const Transform* t = c->GetTransform().Parent(); t != nullptr && parent == nullptr; t = t->Parent())
            if (const RectTransform* r = RectTransform::Of(*t); r != nullptr) parent = r->UIParts().canvas;
        if (parent == nullptr) return c->_sortingOrder;
        c = parent;
    }
}

Camera* Canvas::EventCamera() const {
    // The root's mode and camera decide; those of a nested canvas are ignored. The const_cast is
    // needed because RootCanvas is not const.
    Canvas& root = const_cast<Canvas*>(this)->RootCanvas();
    switch (root._renderMode) {
        case engine::RenderMode::ScreenSpaceOverlay: return nullptr;
        case engine::RenderMode::ScreenSpaceCamera: {
            Camera* c = root._camera.Get();
            // A disabled camera counts as none, matching the overlay fallback in UpdatePlacement.
            return c != nullptr && c->IsActiveAndEnabled() ? c : nullptr;
        }
        case engine::RenderMode::WorldSpace: {
            Camera* c = root._camera.Get();
            return c != nullptr ? c : Camera::Main();
        }
    }
    return nullptr;
}

// The object must have a RectTransform, since the result is dereferenced unchecked.
RectTransform& Canvas::GetRectTransform() const { return *RectTransform::Of(GetTransform()); }

void Canvas::UpdatePlacement() {
    RectTransform* rect = RectTransform::Of(GetTransform());
    if (rect == nullptr || !IsRootCanvas()) return;
    // The scaler goes first because it can change _scaleFactor, which the size below is divided
    // by.
    if (CanvasScaler* scaler = GetComponent<CanvasScaler>(); scaler != nullptr && scaler->IsActiveAndEnabled())
        scaler->Apply();
    if (_renderMode == engine::RenderMode::WorldSpace) return;

    const ScreenState& screen = Owner().GetWorld().GetScreen();
    Camera* camera = _renderMode == engine::RenderMode::ScreenSpaceCamera ? _camera.Get() : nullptr;
    if (camera != nullptr && !camera->IsActiveAndEnabled()) camera = nullptr;

    Rect pixels(0, 0, static_cast<float>(std::max(1, screen.width)), static_cast<float>(std::max(1, screen.height)));
    if (camera != nullptr) pixels = camera->PixelRect();
    // A 1920x1080 screen at factor 2 gives a 960x540 canvas, which the world scale of 2 stretches
    // back over 1920x1080.
    const Vector2 size = pixels.Size() / _scaleFactor;

    // With both anchors on one point nothing stretches with a parent, so the size delta is the
    // full size. The centred pivot is the point that Place positions.
    rect->SetAnchorMin(Vector2::Zero());
    rect->SetAnchorMax(Vector2::Zero());
    rect->SetPivot(Vector2(0.5f, 0.5f));
    rect->SetSizeDelta(size);

    if (camera == nullptr) {
        // Overlay: one world unit is one screen pixel, the origin the screen's bottom-left corner.
        Place(*rect, Vector3(pixels.Center().x, pixels.Center().y, 0.0f), Quaternion::Identity());
        SetWorldScale(*rect, _scaleFactor);
        return;
    }
    // Stand in front of the camera and fill its view at the plane distance.
    const Transform& eye = camera->GetTransform();
    const float distance = _planeDistance;
    float viewHeight = 0;
    // An orthographic view is equally high at any distance; a perspective one grows with it.
    if (camera->Orthographic())
        viewHeight = 2.0f * camera->OrthographicSize();
    else
        viewHeight = 2.0f * distance * std::tan(camera->FieldOfView() * 0.5f * Math::Deg2Rad);
    // World units per canvas unit. With a 60 degree field of view at distance 100 the view is
    // about 115.5 high, so a canvas 1080 high gets about 0.107.
    const float unit = viewHeight / std::max(size.y, 0.0001f);
    Place(*rect, eye.Position() + eye.Forward() * distance, eye.Rotation());
    SetWorldScale(*rect, unit);
}

void Canvas::Place(Transform& transform, const Vector3& position, const Quaternion& rotation) {
    // Placing every frame must not mark the whole UI's matrices stale when nothing moved.
    const Vector3 p = transform.Position();
    const Quaternion q = transform.Rotation();
    const bool same = p.x == position.x && p.y == position.y && p.z == position.z && q.x == rotation.x &&
                      q.y == rotation.y && q.z == rotation.z && q.w == rotation.w;
    if (!same) transform.SetPositionAndRotation(position, rotation);
}

void Canvas::SetWorldScale(Transform& transform, float scale) {
    Vector3 local(scale, scale, scale);
    // The parent's world scale multiplies the local one, so it is divided out: 2 under a parent of
    // 4 needs a local 0.5. An axis where the parent is zero takes the wanted scale undivided.
    if (const Transform* parent = transform.Parent()) {
        const Vector3 ps = parent->LossyScale();
        local = Vector3(ps.x != 0 ? scale / ps.x : scale, ps.y != 0 ? scale / ps.y : scale,
                        ps.z != 0 ? scale / ps.z : scale);
    }
    const Vector3 current = transform.LocalScale();
    if (current.x != local.x || current.y != local.y || current.z != local.z) transform.SetLocalScale(local);
}

void Canvas::ForceUpdateCanvases() {
    // Without a current world there is no UI system to update, so the call does nothing.
    if (World::HasCurrent()) UISystem::Current().UpdateCanvases();
}

void Canvas::OnEnable() {
    RectTransform* rect = RectTransform::Of(GetTransform());
    if (rect == nullptr) {
        Log::Error("A canvas needs a RectTransform: make its object with RectTransform::CreateObject", this);
        // Leaves _system null, so OnDisable has nothing to unregister.
        return;
    }
    rect->UIParts().canvas = this;
    _system = &UISystem::Of(Owner().GetWorld());
    _system->AddCanvas(*this);
    UpdatePlacement();
}

void Canvas::OnDisable() {
    // The slot is cleared only while it still holds this canvas, so another one published there
    // since stays.
    if (RectTransform* rect = RectTransform::Of(GetTransform()); rect != nullptr && rect->UIParts().canvas == this)
        rect->UIParts().canvas = nullptr;
    if (_system != nullptr) _system->RemoveCanvas(*this);
    _system = nullptr;
}

}  // namespace engine
