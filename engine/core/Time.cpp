/*
 * Reads and sets the clocks in the current world's TimeState; RealtimeSinceStartup asks the world
 * itself instead. The setters check a value before storing it, so a refused one throws and the old
 * value stays in force.
 */
#include "engine/core/Time.h"

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/World.h"

namespace engine {

TimeState& Time::State() { return World::Current().GetTime(); }

float Time::DeltaTime() { return State().deltaTime; }
float Time::UnscaledDeltaTime() { return State().unscaledDeltaTime; }
double Time::GameTime() { return State().time; }
double Time::UnscaledTime() { return State().unscaledTime; }
double Time::RealtimeSinceStartup() { return World::Current().RealtimeSinceStartup(); }
double Time::FixedTime() { return State().fixedTime; }
float Time::TimeScale() { return State().timeScale; }
float Time::FixedDeltaTime() { return State().fixedDeltaTime; }
float Time::MaximumDeltaTime() { return State().maximumDeltaTime; }
int64_t Time::FrameCount() { return State().frameCount; }
bool Time::InFixedStep() { return State().inFixedStep; }

void Time::SetTimeScale(float scale) {
    // A scale of 0 passes, while negative, infinite and NaN values throw.
    if (!(scale >= 0) || !std::isfinite(scale))
        throw ArgumentOutOfRangeError("The time scale must be a finite number of 0 or more, not " +
                                      std::to_string(scale) + ".");
    State().timeScale = scale;
}

void Time::SetFixedDeltaTime(float seconds) {
    // Unlike the time scale, the step may not be 0, since a step of no length would not move the
    // fixed clock.
    if (!(seconds > 0) || !std::isfinite(seconds))
        throw ArgumentOutOfRangeError("The fixed step must be a positive number of seconds, not " +
                                      std::to_string(seconds) + ".");
    State().fixedDeltaTime = seconds;
}

void Time::SetMaximumDeltaTime(float seconds) {
    // The negated comparison also refuses NaN, which would slip through a test for seconds <= 0.
    // Infinity is accepted here.
    if (!(seconds > 0))
        throw ArgumentOutOfRangeError("The longest frame must be a positive number of seconds, not " +
                                      std::to_string(seconds) + ".");
    State().maximumDeltaTime = seconds;
}

}  // namespace engine
