#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

namespace engine {

// Per-frame sorts of short lists (the UI's canvases, a camera's transparent draws) must not
// allocate, and std::stable_sort asks for a temporary buffer on every call. Short ranges are
// sorted by insertion, which is stable and needs no memory; long ones go to the library. Both
// give the one stable order, so which path runs never shows in the result.
template <class It, class Less>
void StableSort(It first, It last, Less less) {
    constexpr std::ptrdiff_t InsertionLimit = 64;
    if (std::distance(first, last) > InsertionLimit) {
        std::stable_sort(first, last, less);
        return;
    }
    if (first == last) return;
    for (It i = std::next(first); i != last; ++i) {
        auto value = std::move(*i);
        It j = i;
        while (j != first) {
            It before = std::prev(j);
            // Strictly less: equal elements stay behind the ones that came before them.
            if (!less(value, *before)) break;
            *j = std::move(*before);
            j = before;
        }
        *j = std::move(value);
    }
}

}  // namespace engine
