#pragma once

// Punch, shake and jump: tweens whose value is a shape around (or from) the start value rather
// than a straight line to an end. Used by the tween module's own headers and sources only.

#include <cstdint>

#include "engine/math/Vector3.h"
#include "engine/tween/TweenRecord.h"

namespace engine::detail {

// Out to start + punch, then swings back and forth with a falling amplitude and comes to rest on
// the start value. `vibrations` full swings; `elasticity` (0 to 1) scales the swings past the start.
struct PunchShape {
    Vector3 punch;
    int32_t vibrations;
    float elasticity;
};

// Visits `vibrations` random offsets and comes back to the start. Each offset stays within
// ±strength on every axis; each new direction is the reverse of the previous one turned by up to
// `randomness` degrees. Axes with zero strength never move.
struct ShakeShape {
    Vector3 strength;
    int32_t vibrations;
    float randomness;
    uint32_t seed;
    bool fadeOut;
};

// A straight move to `end` (by the eased fraction) with `count` parabolic hops of `height` on top
// of the vertical part; it lands exactly on `end`.
struct JumpShape {
    Vector3 end;
    float height;
    int32_t count;
};

// The offset from the start value at eased fraction e (clamped to 0..1).
Vector3 EvaluatePunch(const PunchShape& shape, float e);
Vector3 EvaluateShake(const ShakeShape& shape, float e);
// The position itself.
Vector3 EvaluateJump(const Vector3& from, const JumpShape& shape, float e);
// A seed for a shake starting now, drawn from the world's random generator so replays repeat it.
uint32_t NextShakeSeed();

inline Vector3 EvaluateShape(const Vector3& from, const PunchShape& s, float e) { return from + EvaluatePunch(s, e); }
inline Vector3 EvaluateShape(const Vector3& from, const ShakeShape& s, float e) { return from + EvaluateShake(s, e); }
inline Vector3 EvaluateShape(const Vector3& from, const JumpShape& s, float e) { return EvaluateJump(from, s, e); }

constexpr std::size_t ShapeSetterOffset = 16;

template <class S>
S& ShapeSetter(TweenHot& h, TweenCold& c) {
    if constexpr (FitsHot<S, ShapeSetterOffset>)
        return As<S>(h.payload + ShapeSetterOffset);
    else
        return As<S>(c.setter);
}

template <class Shape, class S>
void ApplyShape(TweenHot& h, uint32_t index, float e) {
    TweenCold& c = ColdRecord(index);
    const Vector3& from = As<Vector3>(h.payload);
    Vector3 v = EvaluateShape(from, As<Shape>(c.extra), e);
    if (h.flags & TweenFlag::Snapping) [[unlikely]]
        v = TweenValueTraits<Vector3>::Snap(v);
    ShapeSetter<S>(h, c)(v);
}

template <class Shape>
void StartShape(TweenHot& h, TweenCold& c) {
    Vector3& from = As<Vector3>(h.payload);
    from = As<InlineFunction<Vector3()>>(c.getter)();
    if constexpr (std::is_same_v<Shape, ShakeShape>) As<ShakeShape>(c.extra).seed = NextShakeSeed();
    if constexpr (std::is_same_v<Shape, JumpShape>) {
        if (h.flags & TweenFlag::Relative) As<JumpShape>(c.extra).end += from;
    }
}

template <class Shape, class S>
void DestroyShape(TweenHot& h, TweenCold& c) {
    using G = InlineFunction<Vector3()>;
    ShapeSetter<S>(h, c).~S();
    As<G>(c.getter).~G();
}

template <class Shape, class S>
void InstallShape(TweenHot& h, TweenCold& c, InlineFunction<Vector3()> getter, S&& setter, const Shape& shape) {
    using D = std::decay_t<S>;
    static_assert(sizeof(D) <= sizeof(TweenCold::setter),
                  "The setter's captures are too large: capture a pointer instead.");
    static_assert(std::is_nothrow_move_constructible_v<D>, "The setter must be nothrow-movable.");
    static_assert(sizeof(Shape) <= sizeof(TweenCold::extra));
    ::new (static_cast<void*>(h.payload)) Vector3(Vector3::Zero());
    ::new (static_cast<void*>(c.extra)) Shape(shape);
    ::new (static_cast<void*>(c.getter)) InlineFunction<Vector3()>(std::move(getter));
    if constexpr (FitsHot<D, ShapeSetterOffset>)
        ::new (static_cast<void*>(h.payload + ShapeSetterOffset)) D(std::forward<S>(setter));
    else
        ::new (static_cast<void*>(c.setter)) D(std::forward<S>(setter));
    h.step = &StepRun<&ApplyShape<Shape, D>>;
    c.apply = &ApplyShape<Shape, D>;
    c.start = &StartShape<Shape>;
    c.destroy = &DestroyShape<Shape, D>;
    c.valueType = TweenValueType::None;
}

}  // namespace engine::detail
