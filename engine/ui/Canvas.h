#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/EnumDescription.h"

namespace engine {

template <class T>
class Declaration;
class Camera;
class RectTransform;
class UISystem;

// Values are stored in scene files by number; keep them.
enum class RenderMode : int32_t { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };
inline void DeclareEnum(EnumDeclaration<RenderMode>& e) {
    e.Value("ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay)
        .Value("ScreenSpaceCamera", RenderMode::ScreenSpaceCamera)
        .Value("WorldSpace", RenderMode::WorldSpace);
}

// The area UI is laid out in and drawn from. A root canvas (one with no enabled canvas above it)
// in a screen-space mode covers the screen: its rectangle is the screen size divided by the scale
// factor, and the canvas places itself every frame. As an overlay its world units are screen
// pixels (origin bottom-left); with a camera it stands PlaneDistance in front of the camera,
// scaled to fill the view (without a camera it behaves as an overlay). Nested canvases draw with
// their parent unless they override the sorting.
class Canvas final : public Component {
public:
    engine::RenderMode RenderMode() const { return _renderMode; }
    void SetRenderMode(engine::RenderMode mode);
    Camera* WorldCamera() const;
    void SetWorldCamera(Camera* camera);
    float PlaneDistance() const { return _planeDistance; }
    void SetPlaneDistance(float distance);
    int32_t SortingOrder() const { return _sortingOrder; }
    void SetSortingOrder(int32_t order) { _sortingOrder = order; }
    bool OverrideSorting() const { return _overrideSorting; }
    void SetOverrideSorting(bool value) { _overrideSorting = value; }
    // Screen pixels per canvas unit: 2 draws everything twice as large. Root canvases
    // only; a canvas scaler sets it.
    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);
    // Sprite pixels per canvas unit at scale 1 (images use it for their native size).
    float ReferencePixelsPerUnit() const { return _referencePixelsPerUnit; }
    void SetReferencePixelsPerUnit(float value) { _referencePixelsPerUnit = value > 0 ? value : 100.0f; }

    bool IsRootCanvas() const;
    // The outermost enabled canvas at or above this one.
    Canvas& RootCanvas();
    // The camera through which screen points reach this canvas: none for overlays (and for
    // camera canvases without a camera); for world-space canvases their camera or the main one.
    Camera* EventCamera() const;
    // The sorting order in effect: the own one when overriding or root, else the parent's.
    int32_t EffectiveSortingOrder();
    RectTransform& GetRectTransform() const;

    // Sizes and places a root screen-space canvas for the current screen (the UI system calls
    // this each frame; code that needs it at once may call it too).
    void UpdatePlacement();
    // Brings every canvas's placement and layout up to date now.
    static void ForceUpdateCanvases();

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(Declaration<Canvas>& d);

private:
    static void SetWorldScale(Transform& transform, float scale);
    static void Place(Transform& transform, const Vector3& position, const Quaternion& rotation);

    engine::RenderMode _renderMode = engine::RenderMode::ScreenSpaceOverlay;
    Ref<Camera> _camera;
    float _planeDistance = 100.0f;
    int32_t _sortingOrder = 0;
    bool _overrideSorting = false;
    float _scaleFactor = 1.0f;
    float _referencePixelsPerUnit = 100.0f;
    UISystem* _system = nullptr;
};

}  // namespace engine
