/*
 * Evaluates a curve over elapsed game time and multiplies the creation-time scale by it. The start
 * time is reset on enabling, so enabling again replays from the beginning.
 */
#include "library/effects/SizeOverTime.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/effects/OverTime.h"

namespace library {

void SizeOverTime::OnCreate() {
    _transform = &GetTransform();
    _originalSize = _transform->LocalScale();
}

void SizeOverTime::OnEnable() { _startTime = engine::Time::GameTime(); }

void SizeOverTime::OnFrame() {
    // Must run before the division, since it may move the start: with Duration 5, Loop set and 12
    // s elapsed, the start moves on by 10 and the curve is read at 0.4.
    if (!OverTime::Advance(*this, _startTime, Duration, Loop)) return;
    const double now = engine::Time::GameTime();
    _transform->SetLocalScale(_originalSize * Size.Evaluate(static_cast<float>((now - _startTime) / Duration)));
}

void SizeOverTime::DeclareFields(engine::Declaration<SizeOverTime>& d) {
    d.Field("Size", &SizeOverTime::Size).Field("Duration", &SizeOverTime::Duration).Field("Loop", &SizeOverTime::Loop);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::SizeOverTime);
