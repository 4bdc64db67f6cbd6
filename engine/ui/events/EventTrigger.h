#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/events/EventHandlers.h"

namespace engine {

template <class T>
class Declaration;

// Values are stored in scene files by number; keep them.
enum class EventTriggerType : int32_t {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
};

// Takes every pointer event that reaches its object and runs the callbacks of the entries of that
// event's type, in entry order. Because it takes them all, it also keeps them from the objects
// above it (a trigger over a scroll view catches the drags). Entries can be added and cleared at
// any time, also from inside a callback (a cleared entry's callbacks stop at once).
class EventTrigger final : public Component,
                           public IPointerEnterHandler,
                           public IPointerExitHandler,
                           public IPointerDownHandler,
                           public IPointerUpHandler,
                           public IPointerClickHandler,
                           public IInitializePotentialDragHandler,
                           public IBeginDragHandler,
                           public IDragHandler,
                           public IEndDragHandler,
                           public IDropHandler,
                           public IScrollHandler {
public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        Event<PointerEventData&> callback;
    };

    // The entries, in the order they run.
    const std::vector<std::unique_ptr<Entry>>& Triggers() const { return _triggers; }
    // Adds an empty entry for the event type; add callbacks to its `callback`.
    Entry& AddEntry(EventTriggerType type);
    void AddEntry(std::unique_ptr<Entry> entry);
    // Removes one entry (false when it is not one of this trigger's).
    bool RemoveEntry(const Entry& entry);
    // Removes every entry, also those the scene set up.
    void ClearTriggers();

    void OnPointerEnter(PointerEventData& data) override { Run(EventTriggerType::PointerEnter, data); }
    void OnPointerExit(PointerEventData& data) override { Run(EventTriggerType::PointerExit, data); }
    void OnPointerDown(PointerEventData& data) override { Run(EventTriggerType::PointerDown, data); }
    void OnPointerUp(PointerEventData& data) override { Run(EventTriggerType::PointerUp, data); }
    void OnPointerClick(PointerEventData& data) override { Run(EventTriggerType::PointerClick, data); }
    void OnInitializePotentialDrag(PointerEventData& data) override;

    // Off: drags start with the pointer's first move instead of after the event system's slop
    // (a steering area, where every pixel of travel is the player's).
    bool UseDragThreshold() const { return _useDragThreshold; }
    void SetUseDragThreshold(bool use) { _useDragThreshold = use; }
    static void DeclareFields(Declaration<EventTrigger>& d);
    void OnBeginDrag(PointerEventData& data) override { Run(EventTriggerType::BeginDrag, data); }
    void OnDrag(PointerEventData& data) override { Run(EventTriggerType::Drag, data); }
    void OnEndDrag(PointerEventData& data) override { Run(EventTriggerType::EndDrag, data); }
    void OnDrop(PointerEventData& data) override { Run(EventTriggerType::Drop, data); }
    void OnScroll(PointerEventData& data) override { Run(EventTriggerType::Scroll, data); }

private:
    void Run(EventTriggerType type, PointerEventData& data);

    std::vector<std::unique_ptr<Entry>> _triggers;
    bool _useDragThreshold = true;
    // Entries removed while their callbacks ran, kept alive until the run is over.
    std::vector<std::unique_ptr<Entry>> _retired;
    int32_t _running = 0;
    std::vector<Entry*> _runEntries;  // the outermost Run's list
};

}  // namespace engine
