#pragma once

#include "engine/tween/TweenControls.h"
#include "engine/tween/TweenRecord.h"

namespace engine {

namespace detail {
void TweenSetFlag(TweenId id, uint16_t flag, bool on);
// The payload of a value tween of that type that has not started yet, or nullptr.
TweenHot* TweenUnstartedValue(TweenId id, TweenValueType type);
}  // namespace detail

// A handle to one tween made by Tweens. Copy it freely; it never owns anything, and once the
// tween has ended every call on it does nothing.
class Tween : public detail::TweenControls<Tween> {
public:
    Tween() = default;
    explicit Tween(detail::TweenId id) : TweenControls(id) {}

    // The end value is an offset from the start value (added; for rotations, turned on by).
    Tween& SetRelative(bool relative = true) {
        detail::TweenSetFlag(_id, detail::TweenFlag::Relative, relative);
        return *this;
    }
    // Values are rounded to whole units.
    Tween& SetSnapping(bool snapping = true) {
        detail::TweenSetFlag(_id, detail::TweenFlag::Snapping, snapping);
        return *this;
    }
    // Starts from this value instead of the property's current one. Ignored once the tween has
    // started; the value's type must be the tween's.
    template <detail::TweenValue V>
    Tween& SetFrom(const V& from) {
        if (detail::TweenHot* h = detail::TweenUnstartedValue(_id, detail::TweenValueTraits<V>::Type)) {
            detail::As<detail::ValuePayload<V>>(h->payload).from = from;
            h->flags |= detail::TweenFlag::FromSet;
        }
        return *this;
    }
};

}  // namespace engine
