/*
 * Turns one frame's touches into pointer events and sends them to UI objects through
 * ExecuteEvents. Process raycasts at each touch and stores the hit in that pointer's event data,
 * which Press and Release then read. Press fixes the pressed object and the drag object; Drag and
 * Release act on these until Release clears them. Pointers live in _pointers from one frame to the
 * next and move to _spare once their touch is no longer active.
 */
#include "engine/ui/events/EventSystem.h"

#include <algorithm>

#include "engine/input/InputSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/events/ExecuteEvents.h"

namespace engine {

namespace {

// How close in time two presses on the same object count as a double click.
constexpr double MultiClickSeconds = 0.3;

// Finds the nearest object that is an ancestor of both, counting a and b themselves: for
// Panel/Row/Icon and Panel/Title it is Panel. When a is b's parent the answer is a, so Move sends
// it no exit. Null, for a null argument or separate hierarchies, makes Move walk up to the root.
SceneObject* FindCommonRoot(SceneObject* a, SceneObject* b) {
    if (a == nullptr || b == nullptr) return nullptr;
    for (const Transform* t = &a->GetTransform(); t != nullptr; t = t->Parent())
        for (const Transform* u = &b->GetTransform(); u != nullptr; u = u->Parent())
            if (t == u) return &t->Owner();
    return nullptr;
}

}  // namespace

// The returned reference points into _pointers, so it holds only until that vector grows or
// shrinks.
EventSystem::Pointer& EventSystem::GetOrCreate(int32_t id) {
    for (Pointer& p : _pointers)
        if (p.data->PointerId() == id) return p;
    Pointer p;
    if (!_spare.empty()) {
        p = std::move(_spare.back());
        _spare.pop_back();
        *p.data = PointerEventData();  // starts like a new pointer, in the old one's memory
    } else {
        p.data = std::make_unique<PointerEventData>();
    }
    p.data->SetPointerId(id);
    _pointers.push_back(std::move(p));
    return _pointers.back();
}

// The data sits on the heap, so its address survives growth of _pointers, but once the pointer
// ends the same object is reset for a later touch. Don't keep the result across frames.
const PointerEventData* EventSystem::FindPointer(int32_t pointerId) const {
    for (const Pointer& p : _pointers)
        if (p.data->PointerId() == pointerId) return p.data.get();
    return nullptr;
}

// Answers from the raycast stored by Process and casts nothing itself; an id with no live pointer
// gives false.
bool EventSystem::IsPointerOverUI(int32_t pointerId) const {
    const PointerEventData* p = FindPointer(pointerId);
    return p != nullptr && p->PointerCurrentRaycast().IsValid();
}

// Returns a copy of the topmost hit, so a later raycast may refill _hits. With no hit the result
// is a default one.
RaycastResult EventSystem::RaycastAt(Vector2 position) {
    _ui.RaycastAll(position, _hits);
    return _hits.empty() ? RaycastResult{} : _hits.front();
}

void EventSystem::Process(const InputSystem& input, double unscaledTime) {
    for (Pointer& p : _pointers) p.seen = false;
    for (const Touch& touch : input.Touches()) {
        // A pointer starts with the press; touches that began before the UI listened are not ours.
        if (touch.phase != TouchPhase::Began && FindPointer(touch.fingerId) == nullptr) continue;
        Pointer& p = GetOrCreate(touch.fingerId);
        // Also set for a touch that ends in this frame, so the sweep after the loop doesn't
        // release it a second time.
        p.seen = true;
        PointerEventData& d = *p.data;
        d.Reset();
        d.SetPosition(touch.position);
        d.SetDelta(touch.phase == TouchPhase::Began ? Vector2::Zero() : touch.deltaPosition);
        d.SetScrollDelta(Vector2::Zero());
        const RaycastResult hit = RaycastAt(touch.position);
        d.SetPointerCurrentRaycast(hit);
        SceneObject* over = hit.object.Get();

        // Press has already moved the pointer onto the hit object, so the Move below finds nothing
        // to change unless a handler interfered.
        if (touch.phase == TouchPhase::Began) Press(p, unscaledTime);
        if (!touch.Active()) {
            Release(p);
        } else {
            Move(p, over);
            Drag(p);
        }
    }
    // Pointers whose touch is gone without an end (a reset input) are released; ended ones go.
    for (Pointer& p : _pointers)
        if (!p.seen) Release(p);
    for (std::size_t i = 0; i < _pointers.size();) {
        const Touch* t = input.FindTouch(_pointers[i].data->PointerId());
        if (t != nullptr && t->Active()) {
            ++i;
            continue;
        }
        // Clearing keeps the vector's capacity for the next touch. The index stays put after the
        // erase because the next pointer slides into this slot.
        Pointer& ended = _pointers[i];
        ended.hovered.clear();
        ended.seen = false;
        _spare.push_back(std::move(ended));
        _pointers.erase(_pointers.begin() + static_cast<std::ptrdiff_t>(i));
    }

    // The wheel scrolls whatever is under the mouse.
    const Vector2 scroll = input.MouseScrollDelta();
    if (scroll.x != 0 || scroll.y != 0) {
        // Local event data: the wheel adds no entry to _pointers and sends no enter or exit.
        PointerEventData d;
        d.SetPointerId(-1);
        d.SetPosition(input.MousePosition());
        d.SetScrollDelta(scroll);
        const RaycastResult hit = RaycastAt(input.MousePosition());
        d.SetPointerCurrentRaycast(hit);
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(hit.object.Get(), d,
                                                        [](IScrollHandler& h, PointerEventData& e) { h.OnScroll(e); });
    }
}

void EventSystem::Press(Pointer& p, double time) {
    PointerEventData& d = *p.data;
    SceneObject* over = d.PointerCurrentRaycast().object.Get();
    d.SetEligibleForClick(true);
    d.SetDelta(Vector2::Zero());
    d.SetDragging(false);
    // Must come before the potential-drag event below, whose handler may switch the threshold off,
    // as EventTrigger does.
    d.SetUseDragThreshold(true);
    d.SetPressPosition(d.Position());
    d.SetPointerPressRaycast(d.PointerCurrentRaycast());

    // Enter events go out before the down.
    Move(p, over);

    SceneObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, d, [](IPointerDownHandler& h, PointerEventData& e) {
            h.OnPointerDown(e);
        });
    // Nobody takes the down: the click handler still counts as pressed.
    if (pressed == nullptr) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    if (pressed != nullptr && pressed == d.PointerPress() && time - d.ClickTime() < MultiClickSeconds)
        d.SetClickCount(d.ClickCount() + 1);
    else
        d.SetClickCount(1);
    d.SetClickTime(time);
    d.SetPointerPress(pressed);
    d.SetRawPointerPress(over);

    // The drag object is chosen here once; later moves keep it even when the pointer leaves it.
    SceneObject* drag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
    d.SetPointerDrag(drag);
    if (drag != nullptr)
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, d, [](IInitializePotentialDragHandler& h, PointerEventData& e) { h.OnInitializePotentialDrag(e); });
}

void EventSystem::Drag(Pointer& p) {
    PointerEventData& d = *p.data;
    SceneObject* drag = d.PointerDrag();
    if (!d.IsPointerMoving() || drag == nullptr) return;
    if (!d.Dragging()) {
        const float threshold = d.UseDragThreshold() ? _dragThreshold : 0.0f;
        // Squared lengths avoid a root. With a threshold of 10, a move of (6, 8) gives 100 >= 100
        // and begins the drag, while (6, 7) gives 85 and waits. A threshold of 0 passes on the
        // first move.
        if ((d.PressPosition() - d.Position()).SqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(drag, d, [](IBeginDragHandler& h, PointerEventData& e) {
                h.OnBeginDrag(e);
            });
            // Set after the event, so OnBeginDrag still sees Dragging() as false.
            d.SetDragging(true);
        }
    }
    if (!d.Dragging()) return;
    // The press belongs to the drag now: whoever took the down hears its up and clicks nothing.
    if (d.PointerPress() != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(d.PointerPress(), d,
                                                  [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });
        // With the press cleared, Release can't click. When the pressed object is the dragged one
        // this block is skipped, and a release over it still clicks.
        d.SetEligibleForClick(false);
        d.SetPointerPress(nullptr);
        d.SetRawPointerPress(nullptr);
    }
    ExecuteEvents::Execute<IDragHandler>(d.PointerDrag(), d, [](IDragHandler& h, PointerEventData& e) { h.OnDrag(e); });
}

// Sends up, then click or drop, then end-drag, then the exits. The click needs the handler found
// under the pointer to be the pressed object; a drop is considered only when there was no click.
void EventSystem::Release(Pointer& p) {
    PointerEventData& d = *p.data;
    SceneObject* over = d.PointerCurrentRaycast().object.Get();
    SceneObject* pressed = d.PointerPress();
    ExecuteEvents::Execute<IPointerUpHandler>(pressed, d,
                                              [](IPointerUpHandler& h, PointerEventData& e) { h.OnPointerUp(e); });

    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    if (pressed != nullptr && pressed == clickHandler && d.EligibleForClick()) {
        ExecuteEvents::Execute<IPointerClickHandler>(pressed, d, [](IPointerClickHandler& h, PointerEventData& e) {
            h.OnPointerClick(e);
        });
    } else if (d.PointerDrag() != nullptr && d.Dragging()) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, d,
                                                      [](IDropHandler& h, PointerEventData& e) { h.OnDrop(e); });
    }
    d.SetEligibleForClick(false);
    d.SetPointerPress(nullptr);
    d.SetRawPointerPress(nullptr);
    // End-drag goes out while Dragging() and PointerDrag() still hold their values; they are
    // cleared only afterwards.
    if (d.PointerDrag() != nullptr && d.Dragging())
        ExecuteEvents::Execute<IEndDragHandler>(d.PointerDrag(), d,
                                                [](IEndDragHandler& h, PointerEventData& e) { h.OnEndDrag(e); });
    d.SetDragging(false);
    d.SetPointerDrag(nullptr);
    // A finger that leaves the glass leaves whatever it was over.
    Move(p, nullptr);
}

// Sends the exits and enters between the last entered object and target. Going from Icon to Title
// under one Panel, Icon exits and Title enters, while Panel hears nothing. A null target exits
// everything in hovered.
void EventSystem::Move(Pointer& p, SceneObject* target) {
    PointerEventData& d = *p.data;
    SceneObject* current = d.PointerEnter();
    const auto exitAll = [&] {
        for (const Ref<SceneObject>& h : p.hovered)
            ExecuteEvents::Execute<IPointerExitHandler>(h.Get(), d, [](IPointerExitHandler& x, PointerEventData& e) {
                x.OnPointerExit(e);
            });
        p.hovered.clear();
    };
    if (target == nullptr || current == nullptr) {
        exitAll();
        if (target == nullptr) {
            d.SetPointerEnter(nullptr);
            return;
        }
        // No entered object is left to walk up from, so hovered was exited as a whole and target
        // enters with all its parents.
        current = nullptr;
    }
    if (current == target) return;
    SceneObject* common = FindCommonRoot(current, target);
    for (const Transform* t = current != nullptr ? &current->GetTransform() : nullptr;
         t != nullptr && &t->Owner() != common; t = t->Parent()) {
        SceneObject* o = &t->Owner();
        ExecuteEvents::Execute<IPointerExitHandler>(o, d, [](IPointerExitHandler& x, PointerEventData& e) {
            x.OnPointerExit(e);
        });
        // Drops refs that no longer hold an object along with the one just exited.
        std::erase_if(p.hovered, [o](const Ref<SceneObject>& h) { return h.Get() == o || !h; });
    }
    // Exit handlers still see the old PointerEnter(), enter handlers the new one.
    d.SetPointerEnter(target);
    for (const Transform* t = &target->GetTransform(); t != nullptr && &t->Owner() != common; t = t->Parent()) {
        SceneObject* o = &t->Owner();
        ExecuteEvents::Execute<IPointerEnterHandler>(o, d, [](IPointerEnterHandler& x, PointerEventData& e) {
            x.OnPointerEnter(e);
        });
        p.hovered.emplace_back(o);
    }
}

// These pointers are dropped, not kept in _spare. A finger still down is then ignored until it
// begins a new touch, because Process takes up unknown ids only on Began.
void EventSystem::ReleaseAll() {
    for (Pointer& p : _pointers) Release(p);
    _pointers.clear();
}

}  // namespace engine
