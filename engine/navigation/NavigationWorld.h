#pragma once

#include <memory>

#include "engine/core/World.h"

namespace engine {

namespace navigation_detail {
struct State;
}

// The navigation of one world, made on first use. Builds and carving run on a worker thread of
// its own; at the end of each frame it hands the worker what was asked during the frame and swaps
// in what the worker finished, so queries always read a whole mesh and the frame never waits
// (docs/navigation.md).
class NavigationWorld final : public WorldSystem {
public:
    NavigationWorld();
    ~NavigationWorld() override;

    static NavigationWorld& Of(World& world);
    static NavigationWorld& Current() { return Of(World::Current()); }
    // The current world's, or null when none was made yet.
    static NavigationWorld* Find();

    void OnPhase(FramePhase phase) override;

    // What the end of a frame does: obstacles that moved are carved anew, requests go to the
    // worker (if it is not holding the hand-over this instant) and finished work is swapped in.
    void Swap();
    // Hands everything over and blocks until the worker has done it all; its results are then
    // swapped in by the next Swap. For tests and tools, never the frame.
    void WaitUntilIdle();
    // Work handed over or waiting to be.
    bool Busy();

    navigation_detail::State& GetState() { return *_state; }

private:
    std::unique_ptr<navigation_detail::State> _state;
};

}  // namespace engine
