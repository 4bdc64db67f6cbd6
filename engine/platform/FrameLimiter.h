#pragma once

#include <cstdint>

namespace engine {

// Keeps a loop at a target frame rate: after each frame, how long to wait before the next one.
// Deadlines advance by whole frame periods, so short sleeps and long frames even out instead of
// drifting; a frame that runs far late starts a fresh schedule rather than racing to catch up.
class FrameLimiter {
public:
    // framesPerSecond <= 0: no limit.
    void SetTarget(int32_t framesPerSecond);
    int32_t Target() const { return _target; }
    // Seconds to wait, given the clock now (seconds, monotonic) at the end of a frame.
    double Wait(double now);

private:
    int32_t _target = 0;
    double _deadline = -1;
};

}  // namespace engine
