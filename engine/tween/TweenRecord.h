#pragma once

// The pooled records behind tween handles. Only the tween module's own headers and sources use
// this; game code sees Tween, Sequence and Tweens.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/base/InlineFunction.h"
#include "engine/math/Color.h"
#include "engine/math/Ease.h"
#include "engine/math/Math.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class Object;
}

namespace engine::detail {

struct TweenHot;
struct TweenCold;

struct TweenRun;

// Writes the tween's value for an eased fraction (0 at the start, 1 at the end; overshooting
// eases go beyond). It gets the record's index rather than its cold part, so a setter kept in the
// hot part never touches the cold record.
using TweenApplyFn = void (*)(TweenHot&, uint32_t index, float eased);
// Steps a run of tweens of one kind on the fast path (see StepRun below).
using TweenStepFn = void (*)(TweenRun&);
// Reads the start value when the tween starts playing (after its delay, or when its sequence
// reaches it), so a tween always starts from what the property holds at that moment.
using TweenStartFn = void (*)(TweenHot&, TweenCold&);
// Destroys the getter and setter that the creating template placed in the record.
using TweenDestroyFn = void (*)(TweenHot&, TweenCold&);

namespace TweenFlag {
constexpr uint16_t Started = 1u << 0;
constexpr uint16_t RealTime = 1u << 1;
constexpr uint16_t HasTarget = 1u << 2;
constexpr uint16_t HasUpdate = 1u << 3;
constexpr uint16_t EaseParams = 1u << 4;
constexpr uint16_t Relative = 1u << 5;
constexpr uint16_t FromSet = 1u << 6;
constexpr uint16_t Snapping = 1u << 7;
constexpr uint16_t Paused = 1u << 8;
constexpr uint16_t Fresh = 1u << 9;  // not stepped yet: its first step covers the time since it was made
constexpr uint16_t InSequence = 1u << 10;
constexpr uint16_t IsSequence = 1u << 11;
constexpr uint16_t IsCallback = 1u << 12;
constexpr uint16_t Finished = 1u << 13;  // a sequence child that reached its end or was killed
}  // namespace TweenFlag

enum class TweenState : uint8_t { Free = 0, Playing = 1, Ended = 2 };

// What a value tween animates, so SetFrom can check the type it is given.
enum class TweenValueType : uint8_t { None = 0, Float, Vector2, Vector3, Color, Quaternion };

// The part of a tween read on every step: one cache line, so stepping thousands of tweens walks
// memory in order and touches nothing else unless a tween has callbacks.
struct alignas(64) TweenHot {
    // The first eight bytes are read as one word by the step: serial and flags tell at once
    // whether a tween takes the fast path.
    uint32_t serial = 0;  // matches the handle's while the record belongs to it
    uint16_t flags = 0;
    TweenState state = TweenState::Free;
    uint8_t ease = 0;
    float elapsed = 0;  // seconds played; negative while a delay runs
    float duration = 0;
    float inverseDuration = 0;   // a multiply per step instead of a divide
    TweenStepFn step = nullptr;  // the kind's own step loop, with its apply built in
    alignas(8) unsigned char payload[32];
};
static_assert(sizeof(TweenHot) == 64, "the hot record is one cache line");

// The first word of a hot record: serial in the low half, then the flags.
inline uint64_t HeadWord(const TweenHot& h) {
    uint64_t word;
    std::memcpy(&word, &h, sizeof word);
    return word;
}
static_assert(std::endian::native == std::endian::little, "HeadWord reads the serial as the low half");

constexpr uint32_t NoIndex = 0xFFFFFFFFu;

// Everything else: callbacks, the start-value getter, shape parameters and sequence links.
struct TweenCold {
    uint32_t targetSlot = 0;  // the bound object (HasTarget), as a weak reference
    uint32_t targetGeneration = 0;
    double madeAtScaled = 0;  // the clocks when it was made: its first step covers the time since
    double madeAtReal = 0;
    float overshoot = 1.70158f;
    float period = 0;
    float insertTime = 0;  // start inside the parent sequence
    uint32_t parent = NoIndex;
    uint32_t firstChild = NoIndex;
    uint32_t lastChild = NoIndex;
    uint32_t nextSibling = NoIndex;
    TweenValueType valueType = TweenValueType::None;
    TweenApplyFn apply = nullptr;  // the general step's way to write a value (none for sequences)
    TweenStartFn start = nullptr;
    TweenDestroyFn destroy = nullptr;
    InlineFunction<void()> onComplete;
    InlineFunction<void()> onUpdate;
    InlineFunction<void()> onKill;
    alignas(16) unsigned char getter[64];
    alignas(16) unsigned char setter[48];
    alignas(8) unsigned char extra[48];
};

// The cold part of the current world's record `index`.
TweenCold& ColdRecord(uint32_t index);

// ---------------------------------------------------------------- the fast step

// An entry of the step's list: a top-level tween or sequence, with the serial it had when made
// (a killed tween's record may already belong to another tween).
struct TweenEntry {
    TweenHot* hot;
    uint32_t index;
    uint32_t serial;
};

// Where the step is in its list, handed to a kind's step loop and back.
struct TweenRun {
    TweenEntry* p;     // the next entry; on entry, one the step found on the fast path
    TweenEntry* kept;  // where the next kept entry goes (the list compacts as it goes)
    // Entries from p to the end of the list. Making a tween (or growing the pool) sets it to 1,
    // so the run stops after the setter that did it: the list may have moved.
    std::size_t left;
    float delta;     // of the first entry's clock; the run takes only tweens of that clock
    uint64_t flags;  // what the head word reads under RunMask, serial aside
};

// What keeps a tween off the fast path: anything to run besides its setter, or a state that
// needs looking at (not started, paused, part of something else). Started must be set, the others
// clear.
constexpr uint16_t SlowFlags = TweenFlag::HasUpdate | TweenFlag::EaseParams | TweenFlag::Paused | TweenFlag::Fresh |
                               TweenFlag::InSequence | TweenFlag::IsSequence | TweenFlag::IsCallback |
                               TweenFlag::Started;
constexpr uint64_t FastMask = 0xFFFFFFFFull | (uint64_t{SlowFlags} << 32);
constexpr uint64_t FastFlags = uint64_t{TweenFlag::Started} << 32;
constexpr uint64_t ClockBit = uint64_t{TweenFlag::RealTime} << 32;
// A run also keeps to one clock.
constexpr uint64_t RunMask = FastMask | ClockBit;

// The fast path of one kind of tween: steps the entry at run.p and the ones after it for as long
// as they are tweens of the same kind (same step loop, so the same apply, inlined here instead of
// called through a pointer), on the fast path, on the same clock and not about to end. It stops
// after a setter that made tweens, since the list may have moved under it; the caller re-bases
// and carries on (a tween made meanwhile joins the pass there). Every entry stepped is kept, even if its setter ended
// it (the next pass drops stale entries), except one whose setter threw: then run.p is that entry and run.kept excludes
// it, and the exception goes on to the caller.
template <TweenApplyFn Apply, bool Compact>
void StepRunLoop(TweenRun& run);

template <TweenApplyFn Apply>
void StepRun(TweenRun& run) {
    // In steady play nothing ends, so kept == p all along and no entry is written back.
    if (run.kept == run.p)
        StepRunLoop<Apply, false>(run);
    else
        StepRunLoop<Apply, true>(run);
}

template <TweenApplyFn Apply, bool Compact>
void StepRunLoop(TweenRun& run) {
    TweenEntry* p = run.p;
    TweenEntry* kept = run.kept;  // only moved when compacting: otherwise it is p
    const uint64_t flags = run.flags;
    const float delta = run.delta;
    TweenHot* h = p->hot;
    float elapsed = h->elapsed + delta;  // the caller found it short of the end
    try {
        for (;;) {
            h->elapsed = elapsed;
            if constexpr (Compact) {
                // Copied before the setter runs: a setter that makes tweens may move the list.
                *kept = *p;
                ++kept;
            }
            Apply(*h, p->index, EvaluateEase(static_cast<Ease>(h->ease), elapsed * h->inverseDuration));
            ++p;
            if (--run.left == 0) [[unlikely]]
                break;
            h = p->hot;
            elapsed = h->elapsed + delta;
            if ((HeadWord(*h) & RunMask) != (p->serial | flags) || h->step != &StepRun<Apply> ||
                !(elapsed < h->duration)) [[unlikely]]
                break;
        }
    } catch (...) {
        run.p = p;
        run.kept = Compact ? kept - 1 : p;
        throw;
    }
    run.p = p;
    run.kept = Compact ? kept : p;
}

template <class T>
T& As(unsigned char* p) {
    return *std::launder(reinterpret_cast<T*>(p));
}

// ---------------------------------------------------------------- value arithmetic

// Interpolation is written as from * (1 - e) + to * e so that the end value is reached exactly:
// a fade to 1 ends on 1, not on 0.99999994.
template <class V>
struct TweenValueTraits;

template <>
struct TweenValueTraits<float> {
    static constexpr TweenValueType Type = TweenValueType::Float;
    static float Evaluate(float from, float to, float e) { return from * (1.0f - e) + to * e; }
    static float Add(float from, float delta) { return from + delta; }
    static float Snap(float v) { return Math::Round(v); }
};

template <>
struct TweenValueTraits<Vector2> {
    static constexpr TweenValueType Type = TweenValueType::Vector2;
    static Vector2 Evaluate(const Vector2& from, const Vector2& to, float e) {
        const float k = 1.0f - e;
        return {from.x * k + to.x * e, from.y * k + to.y * e};
    }
    static Vector2 Add(const Vector2& from, const Vector2& delta) { return {from.x + delta.x, from.y + delta.y}; }
    static Vector2 Snap(const Vector2& v) { return {Math::Round(v.x), Math::Round(v.y)}; }
};

template <>
struct TweenValueTraits<Vector3> {
    static constexpr TweenValueType Type = TweenValueType::Vector3;
    static Vector3 Evaluate(const Vector3& from, const Vector3& to, float e) {
        const float k = 1.0f - e;
        return {from.x * k + to.x * e, from.y * k + to.y * e, from.z * k + to.z * e};
    }
    static Vector3 Add(const Vector3& from, const Vector3& delta) { return from + delta; }
    static Vector3 Snap(const Vector3& v) { return {Math::Round(v.x), Math::Round(v.y), Math::Round(v.z)}; }
};

template <>
struct TweenValueTraits<Color> {
    static constexpr TweenValueType Type = TweenValueType::Color;
    static Color Evaluate(const Color& from, const Color& to, float e) {
        const float k = 1.0f - e;
        return {from.r * k + to.r * e, from.g * k + to.g * e, from.b * k + to.b * e, from.a * k + to.a * e};
    }
    static Color Add(const Color& from, const Color& delta) { return from + delta; }
    static Color Snap(const Color& v) { return v; }
};

// Rotations take the shortest way; a relative end turns on from the start orientation.
template <>
struct TweenValueTraits<Quaternion> {
    static constexpr TweenValueType Type = TweenValueType::Quaternion;
    static Quaternion Evaluate(const Quaternion& from, const Quaternion& to, float e) {
        return Quaternion::SlerpUnclamped(from, to, e);
    }
    static Quaternion Add(const Quaternion& from, const Quaternion& delta) { return from * delta; }
    static Quaternion Snap(const Quaternion& v) { return v; }
};

template <class V>
concept TweenValue = requires {
    TweenValueTraits<V>::Type;
};

// The payload of a value tween: start and end value; the setter follows when it fits the cache
// line, otherwise it lives in the cold record.
template <class V>
struct ValuePayload {
    V from;
    V to;
};

template <class S, std::size_t Offset>
constexpr bool FitsHot = alignof(S) <= 8 && Offset + sizeof(S) <= sizeof(TweenHot::payload);

constexpr std::size_t AlignUp(std::size_t n, std::size_t a) { return (n + a - 1) / a * a; }

template <class V, class S>
constexpr std::size_t ValueSetterOffset = AlignUp(sizeof(ValuePayload<V>), alignof(S));

template <class V, class S>
S& ValueSetter(TweenHot& h, TweenCold& c) {
    if constexpr (FitsHot<S, ValueSetterOffset<V, S>>)
        return As<S>(h.payload + ValueSetterOffset<V, S>);
    else
        return As<S>(c.setter);
}

template <class V, class S>
void ApplyValue(TweenHot& h, uint32_t index, float e) {
    auto& p = As<ValuePayload<V>>(h.payload);
    V v = TweenValueTraits<V>::Evaluate(p.from, p.to, e);
    if (h.flags & TweenFlag::Snapping) [[unlikely]]
        v = TweenValueTraits<V>::Snap(v);
    if constexpr (FitsHot<S, ValueSetterOffset<V, S>>)
        As<S>(h.payload + ValueSetterOffset<V, S>)(v);
    else
        As<S>(ColdRecord(index).setter)(v);
}

template <class V>
void StartValue(TweenHot& h, TweenCold& c) {
    auto& p = As<ValuePayload<V>>(h.payload);
    if (!(h.flags & TweenFlag::FromSet)) p.from = As<InlineFunction<V()>>(c.getter)();
    if (h.flags & TweenFlag::Relative) p.to = TweenValueTraits<V>::Add(p.from, p.to);
}

template <class V, class S>
void DestroyValue(TweenHot& h, TweenCold& c) {
    using G = InlineFunction<V()>;
    ValueSetter<V, S>(h, c).~S();
    As<G>(c.getter).~G();
}

static_assert(sizeof(InlineFunction<Quaternion()>) <= sizeof(TweenCold::getter));

// Fills a freshly allocated record with a value tween toward `end`. An empty getter means the
// start value is set explicitly (FromSet).
template <class V, class S>
void InstallValue(TweenHot& h, TweenCold& c, InlineFunction<V()> getter, S&& setter, const V& end) {
    using D = std::decay_t<S>;
    static_assert(sizeof(D) <= sizeof(TweenCold::setter),
                  "The setter's captures are too large: capture a pointer instead.");
    static_assert(std::is_nothrow_move_constructible_v<D>, "The setter must be nothrow-movable.");
    auto& p = *::new (static_cast<void*>(h.payload)) ValuePayload<V>{V{}, end};
    (void)p;
    ::new (static_cast<void*>(c.getter)) InlineFunction<V()>(std::move(getter));
    if constexpr (FitsHot<D, ValueSetterOffset<V, D>>)
        ::new (static_cast<void*>(h.payload + ValueSetterOffset<V, D>)) D(std::forward<S>(setter));
    else
        ::new (static_cast<void*>(c.setter)) D(std::forward<S>(setter));
    h.step = &StepRun<&ApplyValue<V, D>>;
    c.apply = &ApplyValue<V, D>;
    c.start = &StartValue<V>;
    c.destroy = &DestroyValue<V, D>;
    c.valueType = TweenValueTraits<V>::Type;
}

}  // namespace engine::detail
