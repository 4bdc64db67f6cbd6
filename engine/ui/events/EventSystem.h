#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/events/PointerEventData.h"
#include "engine/ui/events/RaycastResult.h"

namespace engine {

class InputSystem;
class UISystem;

// Turns the frame's touches into UI pointer events, one pointer per finger (the mouse plays
// finger 0). For each pointer, the topmost raycast target under it decides who hears:
//   press:   enter (the object and its parents), down (nearest handler up the hierarchy; it becomes
//            the pressed object), potential drag (nearest drag handler, which keeps the press's drag)
//   move:    exit/enter as the pointer crosses objects; once it moved PixelDragThreshold pixels from
//            the press, begin-drag, then drag on every frame it moves (the pressed object, if it is
//            not the dragged one, gets its up then and no click)
//   release: up (to the pressed object), click (when released over the pressed object's click
//            handler and no drag took it) or drop (on the object under a dragged pointer), end-drag,
//            exit
// Every event carries the pointer id, the screen position, and the camera of the press.
class EventSystem {
public:
    explicit EventSystem(UISystem& ui) : _ui(ui) {}

    float PixelDragThreshold() const { return _dragThreshold; }
    void SetPixelDragThreshold(float pixels) { _dragThreshold = pixels < 0 ? 0 : pixels; }

    // One frame of pointer events from the settled input.
    void Process(const InputSystem& input, double unscaledTime);
    // The live pointer with this id, or nullptr.
    const PointerEventData* FindPointer(int32_t pointerId) const;
    // Whether the pointer is over a raycast target of the UI (what game code asks before it
    // treats a touch as a touch of the world).
    bool IsPointerOverUI(int32_t pointerId) const;
    // Releases every pointer (up, end-drag and exit events are sent).
    void ReleaseAll();

private:
    struct Pointer {
        std::unique_ptr<PointerEventData> data;
        std::vector<Ref<SceneObject>> hovered;
        bool seen = false;
    };
    Pointer& GetOrCreate(int32_t id);
    RaycastResult RaycastAt(Vector2 position);
    void Press(Pointer& p, double time);
    void Release(Pointer& p);
    void Move(Pointer& p, SceneObject* target);
    void Drag(Pointer& p);

    UISystem& _ui;
    float _dragThreshold = 10.0f;
    std::vector<Pointer> _pointers;
    // Pointers whose touch ended, kept for the next touch: a tap then allocates nothing.
    std::vector<Pointer> _spare;
    std::vector<RaycastResult> _hits;
};

}  // namespace engine
