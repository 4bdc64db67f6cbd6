#include "engine/platform/FrameLimiter.h"

namespace engine {

void FrameLimiter::SetTarget(int32_t framesPerSecond) {
    if (framesPerSecond != _target) _deadline = -1;
    _target = framesPerSecond;
}

double FrameLimiter::Wait(double now) {
    if (_target <= 0) return 0;
    const double period = 1.0 / _target;
    if (_deadline < 0 || now - _deadline > period * 4) {
        // First frame, or far behind (a hitch, a debugger): start over from now.
        _deadline = now + period;
        return 0;
    }
    const double wait = _deadline - now;
    _deadline += period;
    return wait > 0 ? wait : 0;
}

}  // namespace engine
