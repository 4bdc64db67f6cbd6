#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Object;

// Originals and their clones while a hierarchy is copied: references to objects inside the
// hierarchy are pointed at the clone's counterparts, references that leave it are kept. An
// open-addressing table on the original's address: cloning looks up every reference field.
class CloneMap {
public:
    void Reserve(std::size_t n) {
        std::size_t capacity = 16;
        while (capacity < n * 2) capacity *= 2;
        if (capacity > _slots.size()) Rehash(capacity);
    }
    void Add(const Object* original, Object* clone) {
        if ((_size + 1) * 2 > _slots.size()) Rehash(_slots.empty() ? 16 : _slots.size() * 2);
        Slot& s = Probe(original);
        if (s.original == nullptr) ++_size;
        s.original = original;
        s.clone = clone;
    }
    // The clone of an object of the copied hierarchy, or null for an object outside it.
    Object* Find(const Object* original) const {
        if (_slots.empty() || original == nullptr) return nullptr;
        return const_cast<CloneMap*>(this)->Probe(original).clone;
    }
    Object* Remap(Object* object) const {
        Object* found = Find(object);
        return found != nullptr ? found : object;
    }
    std::size_t Size() const { return _size; }

private:
    struct Slot {
        const Object* original = nullptr;
        Object* clone = nullptr;
    };
    Slot& Probe(const Object* original) {
        const std::size_t mask = _slots.size() - 1;
        std::size_t i =
            static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(original) >> 4) * 0x9E3779B97F4A7C15ull) & mask;
        while (_slots[i].original != nullptr && _slots[i].original != original) i = (i + 1) & mask;
        return _slots[i];
    }
    void Rehash(std::size_t capacity) {
        std::vector<Slot> old;
        old.swap(_slots);
        _slots.assign(capacity, Slot{});
        _size = 0;
        for (const Slot& s : old)
            if (s.original != nullptr) Add(s.original, s.clone);
    }

    std::vector<Slot> _slots;
    std::size_t _size = 0;
};

}  // namespace engine
