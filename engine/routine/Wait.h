#pragma once

#include <utility>

#include "engine/base/InlineFunction.h"

namespace engine {

// What a routine can wait for. Use them with co_await inside a Routine:
//   co_await Wait::Seconds(0.5f);
//   co_await Wait::Until([this] { return _door->IsOpen(); });
struct WaitForSeconds {
    float seconds;
    bool realTime;
};
struct WaitForNextFrame {};
struct WaitForEndOfFrame {};
struct WaitForCondition {
    InlineFunction<bool()> condition;
    bool whileTrue;  // wait while it holds instead of until it holds
};

struct Wait {
    // Seconds on the routine's own clock: scaled game time, except in the real-time segment.
    // A routine waiting for seconds costs nothing per frame until it is due. It always suspends,
    // so a wait of 0 resumes at the next pass. NaN is refused (ArgumentOutOfRangeError).
    static WaitForSeconds Seconds(float seconds);
    // Seconds of real time, whatever the segment and the time scale.
    static WaitForSeconds RealSeconds(float seconds);
    // Resumes at the segment's next pass: the next frame (the next fixed step in FixedStep).
    static WaitForNextFrame NextFrame() { return {}; }
    // Resumes after this frame's late-frame hooks, before deferred destruction (from inside the
    // end-of-frame pass itself: the next frame's).
    static WaitForEndOfFrame EndOfFrame() { return {}; }
    // Checked at once, then at every pass of the routine's segment.
    static WaitForCondition Until(InlineFunction<bool()> condition) { return {std::move(condition), false}; }
    static WaitForCondition While(InlineFunction<bool()> condition) { return {std::move(condition), true}; }
};

}  // namespace engine
