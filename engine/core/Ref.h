#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <type_traits>

#include "engine/core/Object.h"

namespace engine {

// A weak reference to an object. It reads as absent (false, nullptr) once the object is destroyed;
// copying and testing it costs two integer loads and a compare.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Assign(object); }
    Ref(T& object) { Assign(&object); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Assign(other.Get());
    }

    T* Get() const {
        Object* o = ObjectTable::Resolve(_slot, _generation);
        return o != nullptr ? static_cast<T*>(o) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    // True when this once pointed at something (destroyed or not); tells "never set" from "gone".
    bool WasSet() const { return _slot != 0 || _generation != 0; }
    void Reset() { _slot = 0, _generation = 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    void Assign(T* object) {
        if (object != nullptr && object->IsAlive()) {
            const Object* o = object;
            _slot = o->SlotIndex();
            _generation = o->SlotGeneration();
        }
    }
    uint32_t _slot = 0;
    uint32_t _generation = 0;
};

}  // namespace engine
