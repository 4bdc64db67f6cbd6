#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/core/Transform.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

template <class T>
class Declaration;
class Canvas;
class CanvasGroup;
class Graphic;
class ContentSizeFitter;
class LayoutElement;
class LayoutGroup;
class LayoutSource;
class Mask;
class SceneObject;

// The placement of a UI element: a rectangle laid out against the parent's rectangle.
//
// Anchors (minimum and maximum, fractions of the parent's size) mark a reference area in the
// parent; the size is the anchors' span plus SizeDelta; the pivot (fractions of the own size) is
// the point that the anchored position places relative to the anchors' reference point. The two
// offsets are the distances of the lower-left corner from the minimum anchor and of the upper-right
// corner from the maximum anchor. Rect() is in local space, relative to the pivot; units are
// canvas units (pixels divided by the canvas's scale factor), y up.
//
// The local position stays the truth for where the element is (so tweens and shakes of the
// position work as on any transform); the anchored position is read from it. When the parent's
// rectangle changes, children keep their anchored positions and stretch with their anchors.
class RectTransform final : public Transform {
public:
    enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };
    enum class Edge : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    // Makes a scene object whose transform is a RectTransform, in the running world.
    static SceneObject& CreateObject(std::string name = "New UI Element", Transform* parent = nullptr);
    // The object's RectTransform, or nullptr when it has a plain transform.
    static RectTransform* Of(const SceneObject& object);
    static RectTransform* Of(const Transform& transform);

    Vector2 AnchorMin() const { return _anchorMin; }
    void SetAnchorMin(Vector2 value);
    Vector2 AnchorMax() const { return _anchorMax; }
    void SetAnchorMax(Vector2 value);
    Vector2 Pivot() const { return _pivot; }
    // Keeps the anchored position: the rectangle moves around the new pivot.
    void SetPivot(Vector2 value);
    Vector2 AnchoredPosition() const;
    void SetAnchoredPosition(Vector2 value);
    Vector2 SizeDelta() const { return _sizeDelta; }
    void SetSizeDelta(Vector2 value);
    Vector2 OffsetMin() const { return AnchoredPosition() - _sizeDelta * _pivot; }
    void SetOffsetMin(Vector2 value);
    Vector2 OffsetMax() const { return AnchoredPosition() + _sizeDelta * (Vector2::One() - _pivot); }
    void SetOffsetMax(Vector2 value);

    // In local space, relative to the pivot.
    Rect GetRect() const { return Rect(-_size * _pivot, _size); }
    Vector2 Size() const { return _size; }
    // Corners in order bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(std::array<Vector3, 4>& corners) const;
    void GetWorldCorners(std::array<Vector3, 4>& corners) const;

    // Keeps the anchors and sets the size on one axis.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors the element to one edge of the parent at a distance (inset) with a size.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Bumped whenever the size or the pivot changed (graphics and layout watch it).
    uint64_t RectVersion() const { return _rectVersion; }

    static void DeclareFields(Declaration<RectTransform>& d);

    // --- what the UI components on this object told it (kept for the per-frame walks)
    struct Parts {
        Canvas* canvas = nullptr;
        CanvasGroup* group = nullptr;
        Graphic* graphic = nullptr;
        LayoutSource* graphicLayout = nullptr;  // the graphic's own sizes (images, texts)
        Mask* mask = nullptr;
        LayoutGroup* layoutGroup = nullptr;
        ContentSizeFitter* fitter = nullptr;
        LayoutElement* layoutElement = nullptr;
    };
    Parts& UIParts() { return _parts; }
    const Parts& UIParts() const { return _parts; }

protected:
    void OnParentChanged() override;

private:
    RectTransform() = default;

    Rect ParentRect() const;
    Vector2 ComputeReference() const;
    Vector2 ComputeSize() const;
    // Re-reads the parent's rectangle: keeps the anchored position, updates the size and passes
    // any change on to the children.
    void SyncWithParent();
    void RectChanged();

    Vector2 _anchorMin{0.5f, 0.5f};
    Vector2 _anchorMax{0.5f, 0.5f};
    Vector2 _pivot{0.5f, 0.5f};
    Vector2 _sizeDelta{100.0f, 100.0f};
    Vector2 _size{100.0f, 100.0f};
    Vector2 _reference;  // the anchors' reference point in the parent's local space
    uint64_t _rectVersion = 1;
    Parts _parts;
};

}  // namespace engine
