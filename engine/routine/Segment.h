#pragma once

#include <cstdint>

#include "engine/serialization/EnumDescription.h"

namespace engine {

// Where in the frame a scheduler routine resumes, and which clock its own waits count:
// - Frame: after the frame hooks, on scaled game time.
// - FixedStep: in every fixed step, after the fixed-step hooks, on fixed (scaled) time.
// - RealTime: after the frame hooks, on real time (it keeps going while the game is paused).
// - EndOfFrame: after the late-frame hooks, before deferred destruction, on scaled game time.
// The numbers are the ones scene data uses; 2 and 3 are not used.
enum class Segment : int32_t {
    Frame = 0,
    FixedStep = 1,
    RealTime = 4,
    EndOfFrame = 5,
};

// The segment with that number; ArgumentOutOfRangeError for any other number.
Segment SegmentFromNumber(int32_t number);

// Scene files name segments ("RealTime") like other enums.
inline void DeclareEnum(EnumDeclaration<Segment>& e) {
    e.Value("Frame", Segment::Frame)
        .Value("FixedStep", Segment::FixedStep)
        .Value("RealTime", Segment::RealTime)
        .Value("EndOfFrame", Segment::EndOfFrame);
}

}  // namespace engine
