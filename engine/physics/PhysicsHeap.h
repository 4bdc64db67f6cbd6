#pragma once

#include <cstdint>

namespace engine {

// The physics backend's own heap use. It allocates through its own allocator, not operator new,
// so a count of operator new alone (what the benchmarks keep) never sees it; they add this.
class PhysicsHeap {
public:
    // Allocations the backend made since the program started.
    static int64_t Allocations();
};

}  // namespace engine
