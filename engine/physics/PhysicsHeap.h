#pragma once

#include <cstdint>

namespace engine {

// Where the physics backend's memory comes from. Rebuilding a collider (a wall piece shrinking
// after a burst rebuilds every frame) frees and makes again the same few kinds of backend
// object, so freed small blocks are kept by size and handed out again instead of going back to
// the system heap. The backend allocates through this, never through operator new.
class PhysicsHeap {
public:
    // Blocks taken from the system heap since the program started (the ones not served from
    // freed blocks): what benchmarks add to their count of operator new.
    static int64_t Allocations();
    // Routes the backend's allocations here. Done before main in every program that has physics;
    // calling it again does nothing.
    static void Install();
};

}  // namespace engine
