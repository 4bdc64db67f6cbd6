/*
 * Keeps a rectangle's cached size and anchor reference point in step with its anchors, pivot, size
 * delta and parent. A setter stores its value, recomputes what depends on it from the parent's
 * rectangle, and calls RectChanged, which has the children measure themselves again. The change
 * travels down the tree this way and stops where a child's size comes out the same. The anchored
 * position is not stored: it is the local position minus the cached reference, so the reference
 * must be replaced with care.
 */
#include "engine/ui/layout/RectTransform.h"

#include <memory>
#include <typeinfo>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace engine {

namespace {
// Exact comparison without a tolerance: even the smallest change counts.
bool Differs(Vector2 a, Vector2 b) { return a.x != b.x || a.y != b.y; }
}  // namespace

SceneObject& RectTransform::CreateObject(std::string name, Transform* parent) {
    World& world = World::Current();
    // The constructor is private, so std::make_unique could not reach it.
    SceneObject& object = world.CreateObject(std::move(name), parent, std::unique_ptr<Transform>(new RectTransform()),
                                             TypeInfoOf<RectTransform>());
    auto& rect = static_cast<RectTransform&>(object.GetTransform());
    // A new element sits on its anchors: anchored position zero.
    rect._reference = rect.ComputeReference();
    rect._size = rect.ComputeSize();
    rect.SetLocalPosition(Vector3(rect._reference.x, rect._reference.y, 0.0f));
    return object;
}

// Anchors and pivot first: the size and the position are measured against them.
void RectTransform::DeclareFields(Declaration<RectTransform>& d) {
    d.Property("anchorMin", &RectTransform::AnchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::AnchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition);
}
GR_REGISTER_COMPONENT(RectTransform);

RectTransform* RectTransform::Of(const Transform& transform) {
    const ComponentTypeInfo& info = transform.TypeInfo();
    // The exact type is compared, which is enough because the class is final. The const_cast lets
    // callers that hold a const transform get a changeable rectangle.
    if (info.type != nullptr && *info.type == typeid(RectTransform))
        return static_cast<RectTransform*>(const_cast<Transform*>(&transform));
    return nullptr;
}

RectTransform* RectTransform::Of(const SceneObject& object) { return Of(object.GetTransform()); }

Rect RectTransform::ParentRect() const {
    if (Transform* p = Parent())
        if (RectTransform* rp = Of(*p)) return rp->GetRect();
    // A root, or a child of a plain transform, measures against a default Rect.
    return Rect{};
}

// The own pivot picks a point between the anchors. With a parent running from x = -100 with width
// 200, anchors 0.25 and 0.75 and pivot 0, the point is 0.25 and the reference -100 + 200 * 0.25 =
// -50.
Vector2 RectTransform::ComputeReference() const {
    const Rect pr = ParentRect();
    const Vector2 anchorPoint = _anchorMin + (_anchorMax - _anchorMin) * _pivot;
    return pr.Min() + pr.Size() * anchorPoint;
}

// With a parent width of 200, anchors 0.25 and 0.75 and a size delta of -20, the width is 200 *
// 0.5 - 20 = 80. When the anchors coincide, the size delta alone is the size.
Vector2 RectTransform::ComputeSize() const {
    const Rect pr = ParentRect();
    return pr.Size() * (_anchorMax - _anchorMin) + _sizeDelta;
}

Vector2 RectTransform::AnchoredPosition() const {
    const Vector3 p = LocalPosition();
    return Vector2(p.x, p.y) - _reference;
}

// Keeps z, and leaves the transform untouched when x and y are already there.
void RectTransform::SetAnchoredPosition(Vector2 value) {
    const Vector3 p = LocalPosition();
    const Vector2 target = value + _reference;
    if (p.x != target.x || p.y != target.y) SetLocalPosition(Vector3(target.x, target.y, p.z));
}

void RectTransform::SetAnchorMin(Vector2 value) {
    if (!Differs(value, _anchorMin)) return;
    // Read before the reference changes; afterwards the same local position would give another
    // anchored position.
    const Vector2 anchored = AnchoredPosition();
    _anchorMin = value;
    _reference = ComputeReference();
    SetAnchoredPosition(anchored);
    _size = ComputeSize();
    RectChanged();
}

void RectTransform::SetAnchorMax(Vector2 value) {
    if (!Differs(value, _anchorMax)) return;
    const Vector2 anchored = AnchoredPosition();
    _anchorMax = value;
    _reference = ComputeReference();
    SetAnchoredPosition(anchored);
    _size = ComputeSize();
    RectChanged();
}

void RectTransform::SetPivot(Vector2 value) {
    if (!Differs(value, _pivot)) return;
    const Vector2 anchored = AnchoredPosition();
    _pivot = value;
    _reference = ComputeReference();
    SetAnchoredPosition(anchored);
    // The size does not depend on the pivot, but the rectangle's corners in local space do, so the
    // children must still measure again.
    RectChanged();
}

// Leaves the local position alone, so the rectangle grows or shrinks around its pivot.
void RectTransform::SetSizeDelta(Vector2 value) {
    if (!Differs(value, _sizeDelta)) return;
    _sizeDelta = value;
    const Vector2 size = ComputeSize();
    if (Differs(size, _size)) {
        _size = size;
        RectChanged();
    }
}

// Moves the lower-left corner and leaves the upper-right one in place. With size delta 100, pivot
// 0.5 and anchored position 0, going from -50 to -30 makes the delta 80 and the position 10: the
// corners are then at -30 and 50.
void RectTransform::SetOffsetMin(Vector2 value) {
    const Vector2 offset = value - OffsetMin();
    const Vector2 anchored = AnchoredPosition() + offset * (Vector2::One() - _pivot);
    SetSizeDelta(_sizeDelta - offset);
    SetAnchoredPosition(anchored);
}

// The mirror case: the position moves by the pivot's share of the offset, so the lower-left corner
// stays. From 50 to 70 in the same setup, the delta becomes 120 and the position 10.
void RectTransform::SetOffsetMax(Vector2 value) {
    const Vector2 offset = value - OffsetMax();
    const Vector2 anchored = AnchoredPosition() + offset * _pivot;
    SetSizeDelta(_sizeDelta + offset);
    SetAnchoredPosition(anchored);
}

void RectTransform::GetLocalCorners(std::array<Vector3, 4>& corners) const {
    const Rect r = GetRect();
    corners[0] = Vector3(r.XMin(), r.YMin(), 0);
    corners[1] = Vector3(r.XMin(), r.YMax(), 0);
    corners[2] = Vector3(r.XMax(), r.YMax(), 0);
    corners[3] = Vector3(r.XMax(), r.YMin(), 0);
}

void RectTransform::GetWorldCorners(std::array<Vector3, 4>& corners) const {
    GetLocalCorners(corners);
    const Matrix4x4& m = LocalToWorldMatrix();
    for (Vector3& c : corners) c = m.MultiplyPoint3x4(c);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    const Rect pr = ParentRect();
    Vector2 delta = _sizeDelta;
    // ComputeSize solved for the delta: a width of 150 in a parent of 200 with anchors 0 and 1
    // needs -50. The other axis keeps its delta.
    delta[i] = size - pr.Size()[i] * (_anchorMax[i] - _anchorMin[i]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    const float anchor = end ? 1.0f : 0.0f;

    Vector2 anchorMin = _anchorMin, anchorMax = _anchorMax;
    // Both anchors go to the same edge, so the span on this axis is 0 and the size delta below is
    // the size itself.
    anchorMin[axis] = anchor;
    anchorMax[axis] = anchor;
    SetAnchorMin(anchorMin);
    SetAnchorMax(anchorMax);

    Vector2 delta = _sizeDelta;
    delta[axis] = size;
    SetSizeDelta(delta);

    Vector2 anchored = AnchoredPosition();
    // From the edge to the pivot, negative at the right and top because the element lies inward.
    // Inset 10, size 40 and pivot 0.5 give -30 at the right edge and 30 at the left.
    anchored[axis] = end ? -inset - size * (1.0f - _pivot[axis]) : inset + size * _pivot[axis];
    SetAnchoredPosition(anchored);
}

void RectTransform::OnParentChanged() {
    // The transform kept the world or the local placement as asked; the rectangle now measures
    // against the new parent.
    _reference = ComputeReference();
    const Vector2 size = ComputeSize();
    if (Differs(size, _size)) _size = size;
    // The local position stays as it is, so here the anchored position is what changes, the
    // opposite of SyncWithParent.
    RectChanged();
}

void RectTransform::SyncWithParent() {
    const Vector2 reference = ComputeReference();
    if (Differs(reference, _reference)) {
        const Vector2 anchored = AnchoredPosition();
        // The old anchored position is put back against the new reference, which moves the element
        // along with its anchors. Moving alone does not concern the children, since they measure
        // against this rectangle in its own space.
        _reference = reference;
        SetAnchoredPosition(anchored);
    }
    const Vector2 size = ComputeSize();
    if (Differs(size, _size)) {
        _size = size;
        RectChanged();
    }
}

// Call this after the size and the pivot are final, because the children read GetRect at once.
// Children with a plain transform are passed over, along with whatever hangs below them.
void RectTransform::RectChanged() {
    ++_rectVersion;
    for (std::size_t i = 0; i < ChildCount(); ++i)
        if (RectTransform* child = Of(GetChild(i))) child->SyncWithParent();
}

}  // namespace engine
