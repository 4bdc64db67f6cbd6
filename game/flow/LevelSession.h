#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/World.h"

namespace game {

// What the run of the app knows about the levels across scene loads: which level is being played
// (from 0, counting on past the last scene of the progression, whose scenes repeat) and whether
// the first level of the run has been chosen yet. A world system, so a level that loads the next
// one, or itself again, finds it; the level flow is its only reader.
class LevelSession final : public engine::WorldSystem {
public:
    static LevelSession& Of(engine::World& world) { return world.GetOrAddSystem<LevelSession>({}); }

    // The level the app was asked to open first (its command line), instead of the saved one.
    void RequestFirstLevel(int32_t index) { _requested = index; }
    std::optional<int32_t> RequestedFirstLevel() const { return _requested; }

    bool Started() const { return _current.has_value(); }
    std::optional<int32_t> Current() const { return _current; }
    void SetCurrent(int32_t index) { _current = index; }

    void OnPhase(engine::FramePhase) override {}

private:
    std::optional<int32_t> _requested;
    std::optional<int32_t> _current;
};

}  // namespace game
