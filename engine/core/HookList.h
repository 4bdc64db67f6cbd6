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
        const std::size_t count = _entries.size();
        for (std::size_t i = 0; i < count; ++i) {
            const Entry& e = _entries[i];
            Component& c = *e.component;
            // Frame hooks never run before the start hook.
            if (c._listTickets[_ticketIndex] != e.ticket || !c._started) continue;
            call(c);
        }
    }

    // Drops entries of components that left; must run before their memory goes.
    void Compact();
    std::size_t Size() const { return _entries.size() + _pending.size(); }

private:
    struct Entry {
        int32_t order;
        uint64_t sequence;
        Component* component;
        uint32_t ticket;
    };
    void Merge();

    uint32_t _ticketIndex;
    std::vector<Entry> _entries;
    std::vector<Entry> _pending;
    std::size_t _stale = 0;
};

}  // namespace engine
