#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace engine {

// A bounded queue for exactly one producer thread and one consumer thread, without locks: the
// producer only writes the tail, the consumer only the head, and each publishes with release and
// reads the other's index with acquire. Neither side ever waits; a full queue refuses the push.
template <class T, std::size_t Capacity>
class SpscQueue {
    static_assert(Capacity >= 2 && (Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
    bool TryPush(const T& item) {
        const std::size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail - _head.load(std::memory_order_acquire) == Capacity) return false;
        _items[tail & (Capacity - 1)] = item;
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    bool TryPop(T& item) {
        const std::size_t head = _head.load(std::memory_order_relaxed);
        if (head == _tail.load(std::memory_order_acquire)) return false;
        item = _items[head & (Capacity - 1)];
        _head.store(head + 1, std::memory_order_release);
        return true;
    }
    // Either side may ask; the answer may be stale by the time it is read.
    bool Empty() const { return _head.load(std::memory_order_acquire) == _tail.load(std::memory_order_acquire); }

private:
    std::array<T, Capacity> _items{};
    alignas(64) std::atomic<std::size_t> _head{0};
    alignas(64) std::atomic<std::size_t> _tail{0};
};

}  // namespace engine
