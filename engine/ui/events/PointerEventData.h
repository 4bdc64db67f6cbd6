#pragma once

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"
#include "engine/ui/events/RaycastResult.h"

namespace engine {

class Camera;

// What a pointer (a finger, or the mouse playing finger 0) is doing, as the UI's handlers see it.
// Positions are screen pixels from the bottom-left corner.
class PointerEventData {
public:
    int32_t PointerId() const { return _pointerId; }
    void SetPointerId(int32_t id) { _pointerId = id; }
    Vector2 Position() const { return _position; }
    void SetPosition(Vector2 p) { _position = p; }
    // Movement since the previous frame.
    Vector2 Delta() const { return _delta; }
    void SetDelta(Vector2 d) { _delta = d; }
    Vector2 PressPosition() const { return _pressPosition; }
    void SetPressPosition(Vector2 p) { _pressPosition = p; }
    Vector2 ScrollDelta() const { return _scrollDelta; }
    void SetScrollDelta(Vector2 d) { _scrollDelta = d; }

    // The camera of the canvas the press landed on (none for overlays).
    Camera* PressEventCamera() const { return _pressRaycast.eventCamera; }
    // The camera of the canvas the pointer is over now.
    Camera* EnterEventCamera() const { return _currentRaycast.eventCamera; }

    const RaycastResult& PointerCurrentRaycast() const { return _currentRaycast; }
    void SetPointerCurrentRaycast(const RaycastResult& r) { _currentRaycast = r; }
    const RaycastResult& PointerPressRaycast() const { return _pressRaycast; }
    void SetPointerPressRaycast(const RaycastResult& r) { _pressRaycast = r; }

    // The object the pointer is over (the deepest one that takes enter events).
    SceneObject* PointerEnter() const { return _pointerEnter.Get(); }
    void SetPointerEnter(SceneObject* o) { _pointerEnter = o; }
    // The object that took the press (got the down event, or would take the click).
    SceneObject* PointerPress() const { return _pointerPress.Get(); }
    void SetPointerPress(SceneObject* o) { _pointerPress = o; }
    // The object under the pointer when it went down, handler or not.
    SceneObject* RawPointerPress() const { return _rawPointerPress.Get(); }
    void SetRawPointerPress(SceneObject* o) { _rawPointerPress = o; }
    // The object that takes the drag events of this press.
    SceneObject* PointerDrag() const { return _pointerDrag.Get(); }
    void SetPointerDrag(SceneObject* o) { _pointerDrag = o; }

    bool Dragging() const { return _dragging; }
    void SetDragging(bool v) { _dragging = v; }
    bool EligibleForClick() const { return _eligibleForClick; }
    void SetEligibleForClick(bool v) { _eligibleForClick = v; }
    // Handlers may turn the threshold off for their drag (InitializePotentialDrag).
    bool UseDragThreshold() const { return _useDragThreshold; }
    void SetUseDragThreshold(bool v) { _useDragThreshold = v; }
    int32_t ClickCount() const { return _clickCount; }
    void SetClickCount(int32_t c) { _clickCount = c; }
    double ClickTime() const { return _clickTime; }
    void SetClickTime(double t) { _clickTime = t; }

    // Handlers may mark an event as dealt with, for handlers that look at it after them.
    bool Used() const { return _used; }
    void Use() { _used = true; }
    void Reset() { _used = false; }

    bool IsPointerMoving() const { return _delta.SqrMagnitude() > 0.0f; }

private:
    int32_t _pointerId = 0;
    Vector2 _position;
    Vector2 _delta;
    Vector2 _pressPosition;
    Vector2 _scrollDelta;
    RaycastResult _currentRaycast;
    RaycastResult _pressRaycast;
    Ref<SceneObject> _pointerEnter;
    Ref<SceneObject> _pointerPress;
    Ref<SceneObject> _rawPointerPress;
    Ref<SceneObject> _pointerDrag;
    bool _dragging = false;
    bool _eligibleForClick = false;
    bool _useDragThreshold = true;
    int32_t _clickCount = 0;
    double _clickTime = 0;
    bool _used = false;
};

}  // namespace engine
