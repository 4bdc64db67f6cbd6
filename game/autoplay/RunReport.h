#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/World.h"

namespace game {

// What a run came to, as the player's headless runs print it: one JSON line.
struct RunReport {
    // "complete" (the finisher was won), "failed" (the end screen shows the failed view) or
    // "unfinished" (the run stopped before the end screen).
    std::string outcome = "unfinished";
    int32_t level = 0;  // the level's number (from 1, counting on when the levels repeat); 0: none
    std::string scene;  // the scene it was played in
    int32_t bonus = 0;
    std::vector<std::string> gear;  // "Set.Slot", in the order put on
    bool godMode = false;
    float meter = 0.0f;  // the finisher meter's value when it closed
    int32_t wall = -1;   // the wall the beaten enemy flew to, -1 for none
    int64_t frames = 0;
    double simulatedSeconds = 0;
    double wallSeconds = 0;

    // Reads the game's part from the running level (the run's own counters stay as they are).
    void ReadGame();
    std::string ToJson() const;
};

// Watches the run for its end: once the end screen has shown for `holdSeconds` of real time the
// run counts as over, and with `quitAtEnd` the world is asked to quit (headless runs stop there;
// a window stays on the end screen for the player's restart).
class RunMonitor final : public engine::WorldSystem {
public:
    static RunMonitor& Install(engine::World& world, bool quitAtEnd, double holdSeconds = 1.0);

    RunMonitor(engine::World& world, bool quitAtEnd, double holdSeconds)
        : _world(&world), _quitAtEnd(quitAtEnd), _holdSeconds(holdSeconds) {}

    bool EndScreenShown() const { return _shownFor >= 0; }
    bool Over() const { return _over; }

    void OnPhase(engine::FramePhase phase) override;

private:
    engine::World* _world;
    bool _quitAtEnd;
    double _holdSeconds;
    double _shownFor = -1;
    bool _over = false;
};

}  // namespace game
