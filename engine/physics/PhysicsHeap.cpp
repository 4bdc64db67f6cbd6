#include "engine/physics/PhysicsHeap.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdlib>

namespace engine {

namespace {

std::atomic<int64_t> gAllocations{0};

void* CountedAlloc(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}

void CountedFree(void* block) { std::free(block); }

// Installed before main in any program that asks for the count (the object file is only linked
// into those). The backend's aligned allocations are carved out of these on this platform. Its
// default allocator is malloc and free too, so blocks from before the switch free the same way.
const bool gInstalled = [] {
    btAlignedAllocSetCustom(&CountedAlloc, &CountedFree);
    return true;
}();

}  // namespace

int64_t PhysicsHeap::Allocations() {
    (void)gInstalled;
    return gAllocations.load(std::memory_order_relaxed);
}

}  // namespace engine
