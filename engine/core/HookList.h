#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

// The callees of one per-frame hook, in execution order (then creation order). Joining and leaving
// are cheap and safe while the list runs: joiners wait in a side list until the next run, leavers
// are recognised by a ticket that changes on every join and leave, and their entries are dropped
// when the list is compacted (never while it runs).
class HookList {
public:
    explicit HookList(uint32_t ticketIndex) : _ticketIndex(ticketIndex) {}

    void Join(Component& c);
    void Leave(Component& c);

    template <class F>
    void Run(F&& call) {
        Merge();
        // Nothing reallocates the entries while they run (joiners wait in _pending), so the
        // loop can keep its own copies of the pointer, the count and the ticket slot.
        const Entry* entries = _entries.data();
        const std::size_t count = _entries.size();
        const uint32_t slot = _ticketIndex;
        for (std::size_t i = 0; i < count; ++i) {
            Component& c = *entries[i].component;
            // Frame hooks never run before the start hook.
            if (c._listTickets[slot] != entries[i].ticket || !c._started) [[unlikely]]
                continue;
            call(c);
        }
    }

    // Drops entries of components that left; must run before their memory goes.
    void Compact();
    std::size_t Size() const { return _entries.size() + _pending.size(); }

private:
    struct Entry {
        Component* component;
        uint32_t ticket;
    };
    void Merge();
    static bool Before(const Component* a, const Component* b);

    uint32_t _ticketIndex;
    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    std::size_t _stale = 0;
};

}  // namespace engine
