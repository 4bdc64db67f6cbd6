#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Object;

// Originals and their clones while a hierarchy is copied: references to objects inside the
// hierarchy are pointed at the clone's counterparts, references that leave it are kept.
class CloneMap {
public:
    void Reserve(std::size_t n) { _entries.reserve(n); }
    void Add(const Object* original, Object* clone) {
        _entries.emplace_back(original, clone);
        _sorted = false;
    }
    // The clone of an object of the copied hierarchy, or null for an object outside it.
    Object* Find(const Object* original) const {
        if (!_sorted) Sort();
        auto it = std::lower_bound(_entries.begin(), _entries.end(), original,
                                   [](const Entry& e, const Object* o) { return e.first < o; });
        return it != _entries.end() && it->first == original ? it->second : nullptr;
    }
    Object* Remap(Object* object) const {
        if (object == nullptr) return nullptr;
        Object* found = Find(object);
        return found != nullptr ? found : object;
    }
    std::size_t Size() const { return _entries.size(); }

private:
    using Entry = std::pair<const Object*, Object*>;
    void Sort() const {
        std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) { return a.first < b.first; });
        _sorted = true;
    }
    mutable std::vector<Entry> _entries;
    mutable bool _sorted = true;
};

}  // namespace engine
