#include "engine/ui/events/EventTrigger.h"

#include <algorithm>

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/events/PointerEventData.h"

namespace engine {

// The entries are set up by code; files can add the component (and wire what it hears in code).
GR_REGISTER_COMPONENT(EventTrigger);

void EventTrigger::OnInitializePotentialDrag(PointerEventData& data) {
    if (!_useDragThreshold) data.SetUseDragThreshold(false);
    Run(EventTriggerType::InitializePotentialDrag, data);
}

void EventTrigger::DeclareFields(Declaration<EventTrigger>& d) {
    d.Field("_useDragThreshold", &EventTrigger::_useDragThreshold);
}

EventTrigger::Entry& EventTrigger::AddEntry(EventTriggerType type) {
    auto entry = std::make_unique<Entry>();
    entry->eventID = type;
    Entry& ref = *entry;
    _triggers.push_back(std::move(entry));
    return ref;
}

void EventTrigger::AddEntry(std::unique_ptr<Entry> entry) {
    if (entry != nullptr) _triggers.push_back(std::move(entry));
}

bool EventTrigger::RemoveEntry(const Entry& entry) {
    for (auto it = _triggers.begin(); it != _triggers.end(); ++it) {
        if (it->get() != &entry) continue;
        (*it)->callback.Clear();
        if (_running > 0) _retired.push_back(std::move(*it));
        _triggers.erase(it);
        return true;
    }
    return false;
}

void EventTrigger::ClearTriggers() {
    for (auto& e : _triggers) {
        e->callback.Clear();
        if (_running > 0) _retired.push_back(std::move(e));
    }
    _triggers.clear();
}

void EventTrigger::Run(EventTriggerType type, PointerEventData& data) {
    ++_running;
    // Entries added during the run wait for the next event; removed ones drop out at once.
    // The outermost run lists them in a kept list (a drag runs every frame); a handler that
    // sends another event to this trigger gets a list of its own.
    std::vector<Entry*> nested;
    std::vector<Entry*>& entries = _running == 1 ? _runEntries : nested;
    entries.clear();
    for (const auto& e : _triggers)
        if (e->eventID == type) entries.push_back(e.get());
    for (Entry* e : entries) {
        const bool live = std::any_of(_triggers.begin(), _triggers.end(), [e](const auto& t) { return t.get() == e; });
        if (live) e->callback.Invoke(data);
    }
    if (--_running == 0) _retired.clear();
}

}  // namespace engine
