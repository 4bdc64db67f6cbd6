/*
 * Keeps one hook's callees sorted while components come and go. An entry is live only while its
 * ticket equals the component's counter for this list, so Leave() needs no search. Merge() and
 * Compact() read that counter through the component pointer, so the component must still exist
 * then.
 */
#include "engine/core/HookList.h"

#include <algorithm>

namespace engine {

// Execution order first, then creation order.
bool HookList::Before(const Component* a, const Component* b) {
    const int32_t ao = a->TypeInfo().executionOrder, bo = b->TypeInfo().executionOrder;
    return ao != bo ? ao < bo : a->_sequence < b->_sequence;
}

// Leaving and rejoining cannot revive an old entry: tickets go 1, 2, 3, and only the entry holding
// 3 matches.
void HookList::Join(Component& c) {
    const uint32_t ticket = ++c._listTickets[_ticketIndex];
    _pending.push_back(Entry{&c, ticket});
}

void HookList::Leave(Component& c) {
    ++c._listTickets[_ticketIndex];
    ++_stale;
}

void HookList::Merge() {
    if (_pending.empty()) return;
    // Entries that left again before their first run are dropped here.
    std::erase_if(_pending, [this](const Entry& e) { return e.component->_listTickets[_ticketIndex] != e.ticket; });
    auto less = [](const Entry& a, const Entry& b) { return Before(a.component, b.component); };
    std::sort(_pending.begin(), _pending.end(), less);
    const std::size_t middle = _entries.size();
    _entries.insert(_entries.end(), _pending.begin(), _pending.end());
    _pending.clear();
    // Both halves are already sorted by the same rule, so merging them keeps the order without
    // sorting everything again.
    std::inplace_merge(_entries.begin(), _entries.begin() + static_cast<std::ptrdiff_t>(middle), _entries.end(), less);
}

void HookList::Compact() {
    if (_stale == 0) return;
    auto stale = [this](const Entry& e) { return e.component->_listTickets[_ticketIndex] != e.ticket; };
    std::erase_if(_entries, stale);
    std::erase_if(_pending, stale);
    _stale = 0;
}

}  // namespace engine
