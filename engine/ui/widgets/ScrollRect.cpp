/*
 * Moves a content rectangle within a view rectangle. Drag and wheel events place the content
 * directly, while OnLateFrame adds the glide and the pull back from the ends, derives the velocity
 * during a drag and raises OnValueChanged. The limits are worked out from two boxes in the view's
 * local space, which UpdateBounds refreshes; it has to run before CalculateOffset or any other
 * reading of them. Offsets found between the boxes are then added to the content's anchored
 * position.
 */
#include "engine/ui/widgets/ScrollRect.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/events/PointerEventData.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"

namespace engine {

// Only the settings are declared; velocity, drag state and boxes are run-time state that starts
// afresh.
void ScrollRect::DeclareFields(Declaration<ScrollRect>& d) {
    d.Field("_content", &ScrollRect::_content)
        .Field("_viewport", &ScrollRect::_viewport)
        .Field("_horizontal", &ScrollRect::_horizontal)
        .Field("_vertical", &ScrollRect::_vertical)
        .Field("_movementType", &ScrollRect::_movementType)
        .Field("_elasticity", &ScrollRect::_elasticity)
        .Field("_inertia", &ScrollRect::_inertia)
        .Field("_decelerationRate", &ScrollRect::_decelerationRate)
        .Field("_scrollSensitivity", &ScrollRect::_scrollSensitivity)
        .Method("StopMovement", &ScrollRect::StopMovement);
}
GR_REGISTER_COMPONENT(ScrollRect);

RectTransform* ScrollRect::Content() const { return _content.Get(); }
void ScrollRect::SetContent(RectTransform* content) { _content = content; }
RectTransform* ScrollRect::Viewport() const { return _viewport.Get(); }
void ScrollRect::SetViewport(RectTransform* viewport) { _viewport = viewport; }

// Without a viewport this needs a RectTransform on the scroll view's own object.
RectTransform& ScrollRect::ViewRect() const {
    if (RectTransform* v = _viewport.Get()) return *v;
    return *RectTransform::Of(GetTransform());
}

// Takes the content's four world corners into the view's local space and encloses them, so scaled
// or rotated content still gives an upright box there. Without content the box is empty.
ScrollRect::Box ScrollRect::ContentBounds() const {
    RectTransform* content = _content.Get();
    if (content == nullptr) return Box{};
    std::array<Vector3, 4> corners;
    content->GetWorldCorners(corners);
    const RectTransform& view = ViewRect();
    // Starting inside out at the infinities lets the first corner set both ends.
    Box b{Vector2::PositiveInfinity(), Vector2::NegativeInfinity()};
    for (const Vector3& c : corners) {
        const Vector3 local = view.InverseTransformPoint(c);
        b.min = Vector2::Min(b.min, Vector2(local.x, local.y));
        b.max = Vector2::Max(b.max, Vector2(local.x, local.y));
    }
    return b;
}

// Refreshes both boxes from the current rectangles. Anything that moves the content must call this
// before the limits are read again, or CalculateOffset works from the old place.
void ScrollRect::UpdateBounds() {
    const Rect view = ViewRect().GetRect();
    _viewBounds = Box{view.Min(), view.Max()};
    _contentBounds = ContentBounds();
    RectTransform* content = _content.Get();
    if (content == nullptr) return;
    // Content smaller than the view counts as view-sized, sitting by its pivot: it can not scroll
    // and its position reads as the end its pivot is at.
    Vector2 size = _contentBounds.Size();
    Vector2 centre = _contentBounds.Center();
    const Vector2 excess = _viewBounds.Size() - size;
    const Vector2 pivot = content->Pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0) {
            // The spare room is shared out by the pivot. With a view from -50 to 50 and content
            // from -50 to -10 with pivot 0, the excess is 60 and the centre goes from -30 to 0, so
            // the widened box runs from -50 to 50 and keeps its left edge.
            centre[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            size[axis] = _viewBounds.Size()[axis];
        }
    _contentBounds = Box{centre - size * 0.5f, centre + size * 0.5f};
}

// The box is moved by delta and compared with the view. For a view from 0 to 100 and content that
// would lie from 10 to 210, the result is -10, which brings the left edges together. As
// UpdateBounds makes the box at least view-sized, a gap can open on just one side of an axis. An
// axis that is turned off gives 0.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (_movementType == MovementType::Unrestricted) return offset;
    Vector2 min = _contentBounds.min, max = _contentBounds.max;
    if (_horizontal) {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > _viewBounds.min.x)
            offset.x = _viewBounds.min.x - min.x;
        else if (max.x < _viewBounds.max.x)
            offset.x = _viewBounds.max.x - max.x;
    }
    if (_vertical) {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < _viewBounds.max.y)
            offset.y = _viewBounds.max.y - max.y;
        else if (min.y > _viewBounds.min.y)
            offset.y = _viewBounds.min.y - min.y;
    }
    return offset;
}

// Turns a distance past the end into the part of it that is shown, with the same sign. It grows
// ever more slowly and stays below viewSize: 50 past the end of a view of 100 gives (1 - 1 /
// 1.275) * 100, about 21.6. A view without size gives 0 and avoids the division.
float ScrollRect::RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Math::Sign(overStretching);
}

// Keeps the present coordinate on an axis that is turned off, and refreshes the boxes after a move
// so that callers can go on reading them.
void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* content = _content.Get();
    if (content == nullptr) return;
    const Vector2 current = content->AnchoredPosition();
    if (!_horizontal) position.x = current.x;
    if (!_vertical) position.y = current.y;
    if (position.x != current.x || position.y != current.y) {
        content->SetAnchoredPosition(position);
        UpdateBounds();
    }
}

Vector2 ScrollRect::NormalizedPosition() {
    return Vector2(HorizontalNormalizedPosition(), VerticalNormalizedPosition());
}

void ScrollRect::SetNormalizedPosition(Vector2 value) {
    SetNormalizedPositionOnAxis(value.x, 0);
    SetNormalizedPositionOnAxis(value.y, 1);
}

// The hidden part is the content's size less the view's. With 300 of content in a view of 100
// starting at 0, content starting at -50 reads 50 / 200 = 0.25. When nothing is hidden the
// division is skipped and the answer is 0 or 1.
float ScrollRect::HorizontalNormalizedPosition() {
    UpdateBounds();
    const float content = _contentBounds.Size().x, view = _viewBounds.Size().x;
    if (content <= view) return _viewBounds.min.x > _contentBounds.min.x ? 1.0f : 0.0f;
    return (_viewBounds.min.x - _contentBounds.min.x) / (content - view);
}

float ScrollRect::VerticalNormalizedPosition() {
    UpdateBounds();
    const float content = _contentBounds.Size().y, view = _viewBounds.Size().y;
    if (content <= view) return _viewBounds.min.y > _contentBounds.min.y ? 1.0f : 0.0f;
    return (_viewBounds.min.y - _contentBounds.min.y) / (content - view);
}

// Works back from the value to the content's lower edge: 200 hidden and a value of 0.25 put that
// edge 50 before the view's. The content is moved without asking whether the axis is turned on, so
// code can place it where a drag could not. Values outside 0 to 1 are not clamped.
void ScrollRect::SetNormalizedPositionOnAxis(float value, int axis) {
    RectTransform* content = _content.Get();
    if (content == nullptr) return;
    // Layout first: the content's size decides where a position is.
    if (World::HasCurrent()) UISystem::Of(Owner().GetWorld()).UpdateCanvases();
    UpdateBounds();
    const float hidden = _contentBounds.Size()[axis] - _viewBounds.Size()[axis];
    const float minPosition = _viewBounds.min[axis] - value * hidden;
    const float shift = minPosition - _contentBounds.min[axis];
    // Tiny shifts are ignored, so setting the position it already has leaves the velocity alone.
    if (std::fabs(shift) > 0.01f) {
        Vector2 anchored = content->AnchoredPosition();
        anchored[axis] += shift;
        content->SetAnchoredPosition(anchored);
        _velocity[axis] = 0;
        UpdateBounds();
    }
}

// Stops a glide under way, so the content is at rest when a drag may begin.
void ScrollRect::OnInitializePotentialDrag(PointerEventData& /*data*/) { _velocity = Vector2::Zero(); }

// Remembers the cursor in the view's space together with the content's position; OnDrag measures
// from this pair.
void ScrollRect::OnBeginDrag(PointerEventData& data) {
    if (!IsActiveAndEnabled() || _content.Get() == nullptr) return;
    UpdateBounds();
    _pointerStartLocalCursor = Vector2::Zero();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), data.Position(), data.PressEventCamera(),
                                                             _pointerStartLocalCursor);
    _contentStartPosition = _content->AnchoredPosition();
    _dragging = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    if (!_dragging || !IsActiveAndEnabled() || _content.Get() == nullptr) return;
    Vector2 cursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(ViewRect(), data.Position(), data.PressEventCamera(),
                                                                  cursor))
        return;
    UpdateBounds();
    // The position comes from the start of the drag and not from the last event. A finger that
    // went past the end and returns therefore finds the content under the same spot again.
    Vector2 position = _contentStartPosition + (cursor - _pointerStartLocalCursor);
    // The boxes describe the content where it is now, so the delta is taken from its present
    // position and not from the start of the drag.
    const Vector2 offset = CalculateOffset(position - _content->AnchoredPosition());
    // This puts the content exactly at its end; the elastic case below then gives back part of the
    // overshoot. With a finger 50 past the end of a view of 100, the content stands about 21.6
    // past it.
    position += offset;
    if (_movementType == MovementType::Elastic) {
        // Past the end the content follows the finger less and less.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, _viewBounds.Size().x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, _viewBounds.Size().y);
    }
    SetContentAnchoredPosition(position);
}

// The velocity gathered during the drag is kept, and OnLateFrame carries the content on with it.
void ScrollRect::OnEndDrag(PointerEventData& /*data*/) { _dragging = false; }

void ScrollRect::OnScroll(PointerEventData& data) {
    if (!IsActiveAndEnabled() || _content.Get() == nullptr) return;
    UpdateBounds();
    Vector2 delta = data.ScrollDelta();
    // The wheel turned away from the player (positive) shows what is above: the content moves down.
    delta.y = -delta.y;
    // With one axis turned on, the stronger of the two wheel directions drives it, so a sideways
    // turn also scrolls a vertical list: (3, -1) becomes (0, 3).
    if (_vertical && !_horizontal) {
        if (std::fabs(delta.x) > std::fabs(delta.y)) delta.y = delta.x;
        delta.x = 0;
    }
    if (_horizontal && !_vertical) {
        if (std::fabs(delta.y) > std::fabs(delta.x)) delta.x = delta.y;
        delta.y = 0;
    }
    _scrolling = true;
    Vector2 position = _content->AnchoredPosition() + delta * _scrollSensitivity;
    // Only clamped content is held at its end here. Elastic content may pass it, and OnLateFrame
    // draws it back.
    if (_movementType == MovementType::Clamped) position += CalculateOffset(position - _content->AnchoredPosition());
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnEnable() {
    // Makes the next OnLateFrame take the current state as its baseline, so enabling alone does
    // not raise OnValueChanged.
    _hasPrev = false;
    _dragging = false;
}

void ScrollRect::OnDisable() {
    _dragging = false;
    _scrolling = false;
    _velocity = Vector2::Zero();
}

void ScrollRect::UpdatePrevData() {
    RectTransform* content = _content.Get();
    _prevPosition = content != nullptr ? content->AnchoredPosition() : Vector2::Zero();
    _prevViewBounds = _viewBounds;
    _prevContentBounds = _contentBounds;
    _hasPrev = true;
}

// Runs in a fixed order: refresh the boxes, move released content, measure the speed of dragged
// content, then compare with the last reported state. The velocity must be measured before
// UpdatePrevData replaces the position it is measured from.
void ScrollRect::OnLateFrame() {
    RectTransform* content = _content.Get();
    if (content == nullptr) return;
    UpdateBounds();
    const float dt = Owner().GetWorld().GetTime().unscaledDeltaTime;
    const Vector2 offset = CalculateOffset(Vector2::Zero());
    if (!_hasPrev) UpdatePrevData();
    // While dragging, OnDrag alone places the content. The dt test keeps a frame without time from
    // moving it.
    if (!_dragging && (offset != Vector2::Zero() || _velocity != Vector2::Zero()) && dt > 0) {
        Vector2 position = content->AnchoredPosition();
        for (int axis = 0; axis < 2; ++axis) {
            // The axes are handled apart: one may be pulled back to its end while the other still
            // glides.
            if (_movementType == MovementType::Elastic && offset[axis] != 0) {
                float speed = _velocity[axis];
                float smoothTime = _elasticity;
                // A turn of the wheel this frame makes the pull three times slower, so it fights
                // the scrolling less.
                if (_scrolling) smoothTime *= 3.0f;
                position[axis] = Math::SmoothDamp(content->AnchoredPosition()[axis],
                                                  content->AnchoredPosition()[axis] + offset[axis], speed, smoothTime,
                                                  Math::Infinity, dt);
                if (std::fabs(speed) < 1) speed = 0;
                _velocity[axis] = speed;
            } else if (_inertia) {
                // The power of dt makes the slowing independent of the frame rate: at 0.135, a
                // speed of 1000 falls to about 367 after half a second, in however many frames.
                // Speeds under 1 become 0, as the decay by itself would only creep towards it.
                _velocity[axis] *= std::pow(_decelerationRate, dt);
                if (std::fabs(_velocity[axis]) < 1) _velocity[axis] = 0;
                position[axis] += _velocity[axis] * dt;
            } else {
                _velocity[axis] = 0;
            }
        }
        if (_movementType == MovementType::Clamped) {
            // Held at an end, the content has nowhere to go: its speed there is spent.
            const Vector2 clamp = CalculateOffset(position - content->AnchoredPosition());
            position += clamp;
            for (int axis = 0; axis < 2; ++axis)
                if (clamp[axis] != 0) _velocity[axis] = 0;
        }
        SetContentAnchoredPosition(position);
    }
    if (_dragging && _inertia && dt > 0) {
        const Vector2 newVelocity = (content->AnchoredPosition() - _prevPosition) / dt;
        // Blends towards the newest speed, so one uneven frame does not decide the throw. With a
        // dt of 0.02 the share is 0.2: a finger held still takes a velocity of 100 down to 80 in
        // that frame.
        _velocity = Vector2::Lerp(_velocity, newVelocity, dt * 10.0f);
    }
    if (!(_viewBounds == _prevViewBounds) || !(_contentBounds == _prevContentBounds) ||
        content->AnchoredPosition() != _prevPosition) {
        // Listeners run before the baseline is stored, so a move they make through
        // SetNormalizedPosition becomes part of it and does not raise the event again next frame.
        OnValueChanged.Invoke(NormalizedPosition());
        UpdatePrevData();
    }
    // The slower pull lasts just for the frame in which the wheel turned.
    _scrolling = false;
}

}  // namespace engine
