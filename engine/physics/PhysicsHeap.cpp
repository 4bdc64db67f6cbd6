#include "engine/physics/PhysicsHeap.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>
#include <new>

#include <LinearMath/btAlignedAllocator.h>

namespace engine {

namespace {

// Each block carries a header in front of what the backend sees: a tag that marks it as ours and
// its size class. 16 bytes keep the block as aligned as malloc's (the backend aligns further
// inside it itself).
struct alignas(16) Header {
    uint64_t tag;
    uint64_t sizeClass;
};
constexpr uint64_t Tag = 0x9e3779b97f4a7c15ull;
constexpr std::size_t Step = 16;
constexpr std::size_t PooledLimit = 1024;  // larger blocks (growing arrays) go straight back
constexpr std::size_t Classes = PooledLimit / Step;
constexpr uint64_t Unpooled = ~0ull;

struct FreeBlock {
    FreeBlock* next;
};

std::atomic<int64_t> gAllocations{0};
std::mutex gLock;
FreeBlock* gFree[Classes] = {};

void* Allocate(size_t size) {
    const std::size_t sizeClass = size == 0 ? 0 : (size - 1) / Step;
    if (sizeClass < Classes) {
        std::lock_guard<std::mutex> hold(gLock);
        if (FreeBlock* block = gFree[sizeClass]) {
            gFree[sizeClass] = block->next;
            return block;
        }
    }
    const std::size_t body = sizeClass < Classes ? (sizeClass + 1) * Step : size;
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + body));
    // The backend uses what it is given unchecked: a null block would be a crash somewhere inside
    // it. Out of memory is the program's to report, so it leaves here as bad_alloc.
    if (header == nullptr) throw std::bad_alloc();
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    header->tag = Tag;
    header->sizeClass = sizeClass < Classes ? sizeClass : Unpooled;
    return header + 1;
}

void Free(void* block) {
    if (block == nullptr) return;
    Header* header = static_cast<Header*>(block) - 1;
    if (header->tag != Tag) {  // not ours: from the backend's own allocator, before Install
        std::free(block);
        return;
    }
    if (header->sizeClass == Unpooled) {
        std::free(header);
        return;
    }
    std::lock_guard<std::mutex> hold(gLock);
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = gFree[header->sizeClass];
    gFree[header->sizeClass] = freed;
}

std::atomic<bool> gInstalled{false};

// Before main: no backend object exists yet, so every block the backend frees came from here.
const bool gInstalledAtStart = [] {
    PhysicsHeap::Install();
    return true;
}();

}  // namespace

void PhysicsHeap::Install() {
    if (gInstalled.exchange(true)) return;
    btAlignedAllocSetCustom(&Allocate, &Free);
}

int64_t PhysicsHeap::Allocations() {
    (void)gInstalledAtStart;
    return gAllocations.load(std::memory_order_relaxed);
}

}  // namespace engine
