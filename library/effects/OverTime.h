#pragma once

#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Time.h"

namespace library {

// The start-time rule the over-time components share. Past the duration a looping animation's
// start moves on by whole durations; a single one disables its component. Returns whether the
// frame should still apply a value.
struct OverTime {
    static bool Advance(engine::Component& component, double& startTime, float duration, bool loop) {
        const double elapsed = engine::Time::GameTime() - startTime;
        if (elapsed > duration) {
            if (!loop) {
                component.SetEnabled(false);
                return false;
            }
            // A duration of 0 or less has no whole periods to move by.
            if (duration > 0) startTime += static_cast<double>(duration) * std::trunc(elapsed / duration);
        }
        return true;
    }
};

}  // namespace library
