#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/math/Color.h"
#include "engine/math/Ease.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenRecord.h"
#include "engine/tween/TweenShapes.h"

namespace engine {

class Object;
class Transform;

// How a rotation tween turns: along the shortest way to the end orientation (never more than half
// a turn), or through the Euler angles from the start angles to the given ones (so 0 -> 360 about
// y spins once).
enum class RotateMode : int32_t {
    Shortest = 0,
    EulerAngles = 1,
};

namespace detail {

struct TweenSlot {
    TweenId id;
    TweenHot* hot = nullptr;
    TweenCold* cold = nullptr;
};

// A fresh playing record in the current world's tween pool, bound to `target` if given. Empty
// when the target is already gone. A duration that is negative or not finite is refused with
// ArgumentOutOfRangeError.
TweenSlot AllocateTween(float duration, const Object* target);

template <class G>
using GetterValue = std::decay_t<std::invoke_result_t<G&>>;

template <class T>
concept HasAlphaProperty = requires(T& t, float a) {
    { t.Alpha() } -> std::convertible_to<float>;
    t.SetAlpha(a);
};

template <class T>
concept HasColorProperty = requires(T& t, const Color& c) {
    { t.Color() } -> std::convertible_to<engine::Color>;
    t.SetColor(c);
};

}  // namespace detail

// The tweening facility: animates a value from its current value to an end value over a duration
// with an ease. Tweens step in the frame's tween step (after the frame hooks), on scaled time
// unless told otherwise, and each one starts from the value its property holds when it starts.
// Made in a hook before the tween step, a tween shows its first value in that same frame.
//
// The pool is sized up front (SetCapacity); within it, making and running tweens allocates
// nothing. Callables (getters, setters, callbacks) are kept inline in the pool and must capture
// at most 48 bytes: capture `this` or a pointer, not a container. See docs/tweens-and-routines.md.
class Tweens {
public:
    // --- the facility
    // Room for this many tweens and sequences at once (sequence children count as tweens). The
    // pool grows beyond it if it must, with a warning, since growing allocates during play.
    static void SetCapacity(std::size_t tweens, std::size_t sequences);
    static std::size_t Capacity();
    // Tweens, sequences and sequence children alive now.
    static std::size_t ActiveCount();
    // The ease a tween gets when none is set: OutQuad unless the game picks another.
    static Ease DefaultEase();
    static void SetDefaultEase(Ease ease);

    // --- any value, through a getter and a setter
    // The value type (float, Vector2, Vector3, Color, Quaternion) is the getter's return type.
    template <class G, class S>
    static Tween To(G&& getter, S&& setter, const detail::GetterValue<G>& end, float duration) {
        using V = detail::GetterValue<G>;
        static_assert(detail::TweenValue<V>, "Tweens animate float, Vector2, Vector3, Color and Quaternion values.");
        detail::TweenSlot s = detail::AllocateTween(duration, nullptr);
        if (s.hot == nullptr) return {};
        detail::InstallValue<V>(*s.hot, *s.cold, InlineFunction<V()>(std::forward<G>(getter)), std::forward<S>(setter),
                                end);
        return Tween(s.id);
    }
    // From a given value to another; the setter sees every step (a float blend that drives
    // something else, for instance).
    template <class S, detail::TweenValue V>
    static Tween FromTo(S&& setter, const V& from, const std::type_identity_t<V>& to, float duration) {
        detail::TweenSlot s = detail::AllocateTween(duration, nullptr);
        if (s.hot == nullptr) return {};
        detail::InstallValue<V>(*s.hot, *s.cold, InlineFunction<V()>(), std::forward<S>(setter), to);
        detail::As<detail::ValuePayload<V>>(s.hot->payload).from = from;
        s.hot->flags |= detail::TweenFlag::FromSet;
        return Tween(s.id);
    }
    // A punch of a vector property: out to start + punch, swinging back to rest on the start value.
    template <class G, class S>
    static Tween Punch(G&& getter, S&& setter, const Vector3& punch, float duration, int32_t vibrations = 10,
                       float elasticity = 1.0f) {
        return MakeShape(std::forward<G>(getter), std::forward<S>(setter), duration, nullptr,
                         detail::PunchShape{punch, vibrations, elasticity});
    }
    // A random shake of a vector property, within ±strength on every axis, ending on the start value.
    template <class G, class S>
    static Tween Shake(G&& getter, S&& setter, float duration, const Vector3& strength, int32_t vibrations = 10,
                       float randomness = 90.0f, bool fadeOut = true) {
        return MakeShape(std::forward<G>(getter), std::forward<S>(setter), duration, nullptr,
                         detail::ShakeShape{strength, vibrations, randomness, 0u, fadeOut});
    }

    // --- transforms (each tween is bound to the transform)
    static Tween Move(Transform& t, const Vector3& position, float duration);
    static Tween MoveX(Transform& t, float x, float duration);
    static Tween MoveY(Transform& t, float y, float duration);
    static Tween MoveZ(Transform& t, float z, float duration);
    static Tween MoveLocal(Transform& t, const Vector3& position, float duration);
    static Tween MoveLocalX(Transform& t, float x, float duration);
    static Tween MoveLocalY(Transform& t, float y, float duration);
    static Tween MoveLocalZ(Transform& t, float z, float duration);
    // World rotation to the Euler angles (degrees).
    static Tween Rotate(Transform& t, const Vector3& eulerAngles, float duration,
                        RotateMode mode = RotateMode::Shortest);
    static Tween Rotate(Transform& t, const Quaternion& rotation, float duration);
    static Tween RotateLocal(Transform& t, const Vector3& eulerAngles, float duration,
                             RotateMode mode = RotateMode::Shortest);
    static Tween RotateLocal(Transform& t, const Quaternion& rotation, float duration);
    static Tween Scale(Transform& t, const Vector3& scale, float duration);
    static Tween Scale(Transform& t, float uniformScale, float duration);
    static Tween ScaleX(Transform& t, float x, float duration);
    static Tween ScaleY(Transform& t, float y, float duration);
    static Tween ScaleZ(Transform& t, float z, float duration);
    // Punches and shakes work on local values, so a moving parent (a camera rig) carries them.
    static Tween PunchPosition(Transform& t, const Vector3& punch, float duration, int32_t vibrations = 10,
                               float elasticity = 1.0f);
    static Tween PunchScale(Transform& t, const Vector3& punch, float duration, int32_t vibrations = 10,
                            float elasticity = 1.0f);
    // On the local Euler angles.
    static Tween PunchRotation(Transform& t, const Vector3& punch, float duration, int32_t vibrations = 10,
                               float elasticity = 1.0f);
    static Tween ShakePosition(Transform& t, float duration, float strength = 1.0f, int32_t vibrations = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakePosition(Transform& t, float duration, const Vector3& strength, int32_t vibrations = 10,
                               float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
    static Tween ShakeRotation(Transform& t, float duration, const Vector3& strength, int32_t vibrations = 10,
                               float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform& t, float duration, const Vector3& strength, int32_t vibrations = 10,
                            float randomness = 90.0f, bool fadeOut = true);
    // Jumps to a world position in `count` hops of `height` above the straight line, landing on it.
    static Tween Jump(Transform& t, const Vector3& end, float height, int32_t count, float duration,
                      bool snapping = false);
    static Tween JumpLocal(Transform& t, const Vector3& end, float height, int32_t count, float duration,
                           bool snapping = false);

    // --- the game clock
    // The global time scale. On scaled time (the default) it slows itself down as it goes.
    static Tween TimeScale(float end, float duration);

    // --- anything with an Alpha()/SetAlpha(float) pair (canvas groups) or a Color()/SetColor()
    // pair (images, sprites, texts): the alpha, bound to the object when it is an engine object.
    template <class T>
        requires(detail::HasAlphaProperty<T> || detail::HasColorProperty<T>)
    static Tween Fade(T& target, float alpha, float duration) {
        T* p = &target;
        Tween tween;
        if constexpr (detail::HasAlphaProperty<T>)
            tween =
                To([p] { return static_cast<float>(p->Alpha()); }, [p](float a) { p->SetAlpha(a); }, alpha, duration);
        else
            tween = To([p] { return static_cast<engine::Color>(p->Color()).a; },
                       [p](float a) {
                           engine::Color c = p->Color();
                           c.a = a;
                           p->SetColor(c);
                       },
                       alpha, duration);
        if constexpr (std::is_base_of_v<Object, T>) tween.SetTarget(target);
        return tween;
    }
    template <class T>
        requires detail::HasColorProperty<T>
    static Tween ColorTo(T& target, const Color& color, float duration) {
        T* p = &target;
        Tween tween = To([p] { return static_cast<engine::Color>(p->Color()); },
                         [p](const engine::Color& c) { p->SetColor(c); }, color, duration);
        if constexpr (std::is_base_of_v<Object, T>) tween.SetTarget(target);
        return tween;
    }

    // --- sequences
    static Sequence NewSequence();

    // --- by target (tweens and sequences made with that target; children of a sequence follow
    // their sequence). Returns how many ended.
    static int32_t Kill(const Object& target, bool complete = false);
    static int32_t Complete(const Object& target) { return Kill(target, true); }
    static int32_t KillAll(bool complete = false);
    static bool IsTweening(const Object& target);

private:
    template <class G, class S, class Shape>
    static Tween MakeShape(G&& getter, S&& setter, float duration, const Object* target, const Shape& shape) {
        detail::TweenSlot s = detail::AllocateTween(duration, target);
        if (s.hot == nullptr) return {};
        detail::InstallShape(*s.hot, *s.cold, InlineFunction<Vector3()>(std::forward<G>(getter)),
                             std::forward<S>(setter), shape);
        return Tween(s.id);
    }
};

}  // namespace engine
