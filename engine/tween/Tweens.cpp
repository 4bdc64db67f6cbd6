/*
 * Implements the operations behind tween handles, the maths of the punch, shake and jump shapes,
 * and the ready-made tweens for transforms and the global time scale. Handle operations look up an
 * id in the tween manager and turn into harmless no-ops or neutral results when the id no longer
 * resolves. A ready-made tween allocates a pool record, installs a getter, a setter and an end
 * value or shape in it, and hands back a handle. The shape functions keep no state between steps:
 * each value is computed afresh from the shape's parameters and the eased fraction, which is why a
 * shake must replay its random draws in the same order every time.
 */
#include "engine/tween/Tweens.h"

#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenManager.h"

namespace engine {

using detail::TweenHot;
using detail::TweenId;
namespace Flag = detail::TweenFlag;

// ---------------------------------------------------------------- handle operations

namespace detail {

namespace {
// Null covers both no manager and an id that Find does not resolve. A non-null result therefore
// also proves that Instance() is non-null, which the setters below rely on when they dereference
// it.
TweenHot* FindTween(TweenId id) {
    TweenManager* m = TweenManager::Instance();
    return m != nullptr ? m->Find(id) : nullptr;
}
}  // namespace

// Creation goes through Current(), while the handle operations use Instance() and accept null. The
// id pairs the slot index with the record's serial, and callers must test `hot` before installing
// anything.
TweenSlot AllocateTween(float duration, const Object* target) {
    TweenManager& m = TweenManager::Current();
    uint32_t index = 0;
    TweenHot* h = m.AllocateRecord(duration, target, index);
    if (h == nullptr) return {};
    return {{index, h->serial}, h, &m.Cold(index)};
}

bool TweenIsActive(TweenId id) { return FindTween(id) != nullptr; }

// Only the pause flag counts, so a tween still waiting out its delay is reported as playing.
bool TweenIsPlaying(TweenId id) {
    const TweenHot* h = FindTween(id);
    return h != nullptr && !(h->flags & Flag::Paused);
}

// A dead tween also reports 0, so the result alone does not tell it from a tween of zero length.
float TweenDuration(TweenId id) {
    const TweenHot* h = FindTween(id);
    return h != nullptr ? h->duration : 0.0f;
}

// A pending delay is held as negative elapsed time, so it is reported as 0: after a delay of 2
// seconds is set, the field holds -2 and this returns 0.
float TweenElapsed(TweenId id) {
    const TweenHot* h = FindTween(id);
    return h != nullptr && h->elapsed > 0.0f ? h->elapsed : 0.0f;
}

// The ease number is checked before the lookup, so a bad one throws even when the tween is already
// gone.
void TweenSetEase(TweenId id, Ease ease, float overshootOrAmplitude, float period, bool withParameters) {
    const auto value = static_cast<int32_t>(ease);
    if (value < 0 || value > static_cast<int32_t>(Ease::InternalCustom))
        throw ArgumentOutOfRangeError("There is no ease number " + std::to_string(value) + ".");
    TweenHot* h = FindTween(id);
    if (h == nullptr) return;
    TweenManager& m = *TweenManager::Instance();
    // Unset is resolved now, not at start: changing the default ease later does not affect this
    // tween. Sequences get Linear so that their children's timing is not bent by the default ease.
    if (ease == Ease::Unset) ease = (h->flags & Flag::IsSequence) ? Ease::Linear : m.DefaultEase();
    h->ease = static_cast<uint8_t>(ease);
    if (withParameters) {
        h->flags |= Flag::EaseParams;
        m.Cold(id.index).overshoot = overshootOrAmplitude;
        m.Cold(id.index).period = period;
    } else {
        // Only the flag is cleared; the old overshoot and period stay in the cold record and must
        // not be read without it.
        h->flags &= static_cast<uint16_t>(~Flag::EaseParams);
    }
}

// The delay is stored as a negative elapsed time, so 1.5 seconds becomes -1.5. A second call
// replaces the first delay instead of adding to it.
void TweenSetDelay(TweenId id, float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f)
        throw ArgumentOutOfRangeError("A delay must be a finite number of seconds, 0 or more, not " +
                                      std::to_string(seconds) + ".");
    TweenHot* h = FindTween(id);
    if (h == nullptr) return;
    if (h->flags & Flag::InSequence)
        throw InvalidOperationError(
            "Set a tween's delay before it joins a sequence; inside one, its start time rules.");
    // Once the tween has started, elapsed holds its progress, and writing a delay over it would
    // rewind the tween.
    if (h->flags & Flag::Started) return;
    h->elapsed = -seconds;
}

void TweenSetTimeMode(TweenId id, TimeMode mode) {
    TweenHot* h = FindTween(id);
    if (h == nullptr) return;
    if (mode == TimeMode::Real)
        h->flags |= Flag::RealTime;
    else
        h->flags &= static_cast<uint16_t>(~Flag::RealTime);
}

// The target is remembered as slot index plus generation, not as a pointer, so a later object in
// the same slot can be told apart. There is room for one target, and a new call replaces the old
// one.
void TweenSetTarget(TweenId id, const Object& target) {
    TweenHot* h = FindTween(id);
    if (h == nullptr) return;
    // A target that is already gone ends the tween at its next step, as if it had just gone.
    h->flags |= Flag::HasTarget;
    TweenCold& c = TweenManager::Instance()->Cold(id.index);
    c.targetSlot = target.SlotIndex();
    c.targetGeneration = target.SlotGeneration();
}

// The callback replaces any earlier one of the same kind, and an empty one removes it.
void TweenSetCallback(TweenId id, TweenCallback which, InlineFunction<void()> callback) {
    TweenHot* h = FindTween(id);
    if (h == nullptr) return;
    TweenCold& c = TweenManager::Instance()->Cold(id.index);
    switch (which) {
        case TweenCallback::Complete: c.onComplete = std::move(callback); break;
        case TweenCallback::Update:
            c.onUpdate = std::move(callback);
            // HasUpdate in the hot record must mirror whether onUpdate holds a callable, so both
            // change together here.
            if (c.onUpdate)
                h->flags |= Flag::HasUpdate;
            else
                h->flags &= static_cast<uint16_t>(~Flag::HasUpdate);
            break;
        case TweenCallback::Kill: c.onKill = std::move(callback); break;
    }
}

void TweenKill(TweenId id, bool complete) {
    if (TweenManager* m = TweenManager::Instance()) m->Kill(id, complete);
}

// Only the flag changes; elapsed is left alone, so progress is kept across a pause.
void TweenSetPaused(TweenId id, bool paused) {
    TweenHot* h = FindTween(id);
    if (h == nullptr) return;
    if (paused)
        h->flags |= Flag::Paused;
    else
        h->flags &= static_cast<uint16_t>(~Flag::Paused);
}

// `flag` is a mask and may carry several bits. The complement is computed as an int, hence the
// cast back to 16 bits before it is applied.
void TweenSetFlag(TweenId id, uint16_t flag, bool on) {
    TweenHot* h = FindTween(id);
    if (h == nullptr) return;
    if (on)
        h->flags |= flag;
    else
        h->flags &= static_cast<uint16_t>(~flag);
}

// Gives access to the record only while the start value can still be replaced. The started test
// comes first, so a running tween yields null even for a wrong type. Shape tweens store the type
// None, so asking for a concrete value type on one throws.
TweenHot* TweenUnstartedValue(TweenId id, TweenValueType type) {
    TweenHot* h = FindTween(id);
    if (h == nullptr || (h->flags & Flag::Started)) return nullptr;
    const TweenValueType own = TweenManager::Instance()->Cold(id.index).valueType;
    if (own != type) throw ArgumentError("SetFrom was given a value of another type than the tween animates.");
    return h;
}

// Does nothing without a manager; otherwise the manager judges both ids and the time.
void SequenceInsert(TweenId sequence, float time, TweenId child) {
    if (TweenManager* m = TweenManager::Instance()) m->Insert(sequence, time, child);
}

void SequenceAppend(TweenId sequence, TweenId child) {
    if (TweenManager* m = TweenManager::Instance()) m->Append(sequence, child);
}

void SequenceAppendInterval(TweenId sequence, float seconds) {
    if (TweenManager* m = TweenManager::Instance()) m->AppendInterval(sequence, seconds);
}

void SequenceInsertCallback(TweenId sequence, float time, InlineFunction<void()> callback) {
    TweenManager* m = TweenManager::Instance();
    // The sequence is checked before the callback record is made, so a dead sequence leaves no
    // orphan record behind.
    if (m == nullptr || m->Find(sequence) == nullptr) return;
    const uint32_t index = m->NewCallbackRecord(std::move(callback));
    const TweenId id{index, m->Hot(index).serial};
    try {
        m->Insert(sequence, time, id);
    } catch (...) {
        m->Kill(id, false);  // a callback that could not be placed must never fire on its own
        throw;
    }
}

// Places the callback at the sequence's present end. The duration is passed by value, so the
// record pointer is not used again once the new callback record is being created.
void SequenceAppendCallback(TweenId sequence, InlineFunction<void()> callback) {
    TweenManager* m = TweenManager::Instance();
    if (m == nullptr) return;
    const TweenHot* s = m->Find(sequence);
    if (s == nullptr) return;
    SequenceInsertCallback(sequence, s->duration, std::move(callback));
}

// ---------------------------------------------------------------- shapes

namespace {

// A small counter-based generator: the shake re-derives its offsets from the seed at every step
// instead of storing them.
struct ShakeRandom {
    uint32_t state;
    // Returns a value in [0, 1): the shift leaves 24 bits, which a float holds exactly, and the
    // largest result is 16777215 / 16777216. Each call advances the state by one step, so the
    // result depends only on the seed and the number of draws before it.
    float Next() {
        state += 0x9E3779B9u;
        uint32_t z = state;
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        return static_cast<float>(z >> 8) * (1.0f / 16777216.0f);
    }
    float Range(float min, float max) { return min + (max - min) * Next(); }
};

float Clamp01(float e) { return e < 0.0f ? 0.0f : (e > 1.0f ? 1.0f : e); }

}  // namespace

// The time is cut into two half swings per vibration, each a sine arch. With 2 vibrations there
// are 4 arches: e = 0.125 is the middle of the first and gives the full punch; e = 0.375 gives x =
// 1.5, k = 1, local = 0.5 and so -0.75 * elasticity times the punch. With zero elasticity the odd
// arches stay flat on the start value.
Vector3 EvaluatePunch(const PunchShape& shape, float e) {
    e = Clamp01(e);
    // The sine of a float pi is not exactly zero, so the end is returned outright to rest
    // precisely on the start value.
    if (e >= 1.0f) return Vector3::Zero();
    const int32_t lobes = 2 * (shape.vibrations < 1 ? 1 : shape.vibrations);
    const float elasticity = Clamp01(shape.elasticity);
    const float x = e * static_cast<float>(lobes);
    int32_t k = static_cast<int32_t>(x);
    // Just below e = 1 the product can round up to `lobes`; this keeps it in the last half swing.
    if (k >= lobes) k = lobes - 1;
    const float local = x - static_cast<float>(k);
    // Each half swing is weaker than the one before, down to nothing at the end; the swings
    // back past the start are scaled by the elasticity.
    float amplitude = 1.0f - static_cast<float>(k) / static_cast<float>(lobes);
    if (k % 2 == 1) amplitude *= -elasticity;
    return shape.punch * (amplitude * std::sin(Math::PI * local));
}

// Rebuilds the path from the seed up to the leg that holds e, so the work grows with the leg
// number. With 3 vibrations there are 4 legs: e = 0.375 gives x = 1.5, leg 1 and local 0.5,
// halfway between offsets 0 and 1.
Vector3 EvaluateShake(const ShakeShape& shape, float e) {
    e = Clamp01(e);
    if (e >= 1.0f) return Vector3::Zero();
    const Vector3& s = shape.strength;
    // The moving axes are gathered at the front of `axes`; their number picks one of three ways to
    // choose and turn a direction, so a flat shake stays in its plane.
    int axes[3];
    int active = 0;
    for (int a = 0; a < 3; ++a)
        if (s[a] != 0.0f) axes[active++] = a;
    if (active == 0) return Vector3::Zero();

    const int32_t n = shape.vibrations < 1 ? 1 : shape.vibrations;
    // n offsets and the way back: n + 1 straight legs of equal time.
    const float x = e * static_cast<float>(n + 1);
    int32_t leg = static_cast<int32_t>(x);
    // Rounding just below e = 1 can give n + 1; the last valid leg is n, the way back.
    if (leg > n) leg = n;
    const float local = x - static_cast<float>(leg);
    const float randomness = Math::Clamp(shape.randomness, 0.0f, 180.0f);

    // A fresh generator on every call: all draws below must keep their number and order, or the
    // path would jump between steps.
    ShakeRandom random{shape.seed};
    Vector3 direction;
    float angle = 0.0f;  // with two moving axes the direction is kept as an angle in their plane
    if (active == 1) {
        direction[axes[0]] = random.Next() < 0.5f ? -1.0f : 1.0f;
    } else if (active == 2) {
        angle = random.Range(0.0f, 2.0f * Math::PI);
    } else {
        // A uniform height plus a uniform angle around the axis spreads directions evenly over the
        // unit sphere. The fmax keeps rounding from putting a negative number under the root.
        const float z = random.Range(-1.0f, 1.0f);
        const float phi = random.Range(0.0f, 2.0f * Math::PI);
        const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
        direction = {r * std::cos(phi), r * std::sin(phi), z};
    }
    // Offset k: the current direction scaled by the strength per axis (so every axis stays
    // within its strength), fading toward the end when asked.
    auto offset = [&](int32_t k) {
        Vector3 d = direction;
        if (active == 2) {
            d = Vector3::Zero();
            d[axes[0]] = std::cos(angle);
            d[axes[1]] = std::sin(angle);
        }
        // With n = 3 and fading on, offsets 0, 1 and 2 get amplitudes 1, 2/3 and 1/3.
        const float amplitude = shape.fadeOut ? static_cast<float>(n - k) / static_cast<float>(n) : 1.0f;
        return Vector3::Scale(d, s) * amplitude;
    };
    // The next direction: the reverse of this one, turned by up to `randomness` degrees.
    auto turn = [&]() {
        // Drawn for every axis count; with a single axis it has no effect, since the direction can
        // only flip.
        const float deviation = random.Range(-randomness, randomness);
        if (active == 1) {
            direction = -direction;
        } else if (active == 2) {
            // A deviation of 30 degrees adds 210 degrees, which is the reverse direction turned by
            // 30.
            angle += Math::PI + deviation * Math::Deg2Rad;
        } else {
            // The braces fix the three draws in left-to-right order; as function arguments their
            // order would be unspecified and the shake might not repeat.
            const Vector3 hint{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
            // The cross product is perpendicular to the direction, so the deviation is the real
            // angle away from the reverse. A hint nearly parallel to the direction, or nearly
            // zero, gives no usable axis and needs the fallback.
            Vector3 axis = Vector3::Cross(direction, hint);
            if (axis.SqrMagnitude() < 1e-8f) axis = Vector3::AnyPerpendicular(direction);
            // Normalizing again stops rounding errors from building up over many turns.
            direction = (Quaternion::AngleAxis(deviation, axis.Normalized()) * -direction).Normalized();
        }
    };
    // Leg j runs from offset j - 1 to offset j; the start and the way back are zero.
    Vector3 from = Vector3::Zero();
    // Taken before the first turn. On leg 0 the loop does not run, and the value moves from zero
    // to this offset.
    Vector3 to = offset(0);
    for (int32_t k = 1; k <= leg; ++k) {
        from = to;
        if (k < n) {
            turn();
            to = offset(k);
        } else {
            to = Vector3::Zero();
        }
    }
    return from * (1.0f - local) + to * local;
}

// The straight part uses e unclamped, so an overshooting ease runs past the end, while the hops
// use the clamped fraction and add nothing beyond it. With 2 hops, e = 0.25 gives s = 0.5 in the
// first hop, where 4 * s * (1 - s) is 1: the full height.
Vector3 EvaluateJump(const Vector3& from, const JumpShape& shape, float e) {
    if (e == 1.0f) return shape.end;
    const float k = 1.0f - e;
    Vector3 p{from.x * k + shape.end.x * e, from.y * k + shape.end.y * e, from.z * k + shape.end.z * e};
    const int32_t count = shape.count < 1 ? 1 : shape.count;
    const float hops = Clamp01(e) * static_cast<float>(count);
    int32_t hop = static_cast<int32_t>(hops);
    // At e = 1 or above the hop number would equal `count`; staying in the last hop makes s = 1
    // and its height zero.
    if (hop >= count) hop = count - 1;
    const float s = hops - static_cast<float>(hop);
    p.y += shape.height * 4.0f * s * (1.0f - s);
    return p;
}

// StartShape calls this once per shake start, so every start advances the shared generator by a
// draw.
uint32_t NextShakeSeed() { return Random::Generator().NextUInt(); }

}  // namespace detail

// ---------------------------------------------------------------- the facade

void Tweens::SetCapacity(std::size_t tweens, std::size_t sequences) {
    TweenManager::Current().SetCapacity(tweens, sequences);
}
std::size_t Tweens::Capacity() { return TweenManager::Current().Capacity(); }
// Queries and kills use Instance() and answer 0 or false when there is no manager.
std::size_t Tweens::ActiveCount() {
    TweenManager* m = TweenManager::Instance();
    return m != nullptr ? m->ActiveCount() : 0;
}
Ease Tweens::DefaultEase() { return TweenManager::Current().DefaultEase(); }
void Tweens::SetDefaultEase(Ease ease) { TweenManager::Current().SetDefaultEase(ease); }

Sequence Tweens::NewSequence() { return Sequence(TweenManager::Current().NewSequence()); }

int32_t Tweens::Kill(const Object& target, bool complete) {
    TweenManager* m = TweenManager::Instance();
    return m != nullptr ? m->KillTarget(target, complete) : 0;
}

int32_t Tweens::KillAll(bool complete) {
    TweenManager* m = TweenManager::Instance();
    return m != nullptr ? m->KillAll(complete) : 0;
}

bool Tweens::IsTweening(const Object& target) {
    TweenManager* m = TweenManager::Instance();
    return m != nullptr && m->IsTweening(target);
}

namespace {

// Every transform shorthand binds its tween to the transform: it ends when the object goes away.
Tween Bound(Tween tween, Transform& t) { return tween.SetTarget(t); }

// Unlike Bound, this passes the transform to the allocation itself, so a transform that is already
// gone yields an empty handle and nothing is installed. Moving the setter makes InstallShape store
// the closure by value.
template <class G, class S, class Shape>
Tween TransformShape(Transform& t, G getter, S setter, float duration, const Shape& shape) {
    detail::TweenSlot s = detail::AllocateTween(duration, &t);
    if (s.hot == nullptr) return {};
    detail::InstallShape(*s.hot, *s.cold, InlineFunction<Vector3()>(std::move(getter)), std::move(setter), shape);
    return Tween(s.id);
}

}  // namespace

Tween Tweens::Move(Transform& t, const Vector3& position, float duration) {
    // The lambdas outlive this call and hold only this raw pointer; the binding to the transform
    // is what ends the tween when the object goes.
    Transform* p = &t;
    return Bound(To([p] { return p->Position(); }, [p](const Vector3& v) { p->SetPosition(v); }, position, duration),
                 t);
}

// Each step reads the whole position again and replaces x alone, so changes to y and z made
// meanwhile survive, and MoveX can run beside MoveY. The axis is the world's.
Tween Tweens::MoveX(Transform& t, float x, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->Position().x; },
                    [p](float v) {
                        Vector3 q = p->Position();
                        q.x = v;
                        p->SetPosition(q);
                    },
                    x, duration),
                 t);
}

Tween Tweens::MoveY(Transform& t, float y, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->Position().y; },
                    [p](float v) {
                        Vector3 q = p->Position();
                        q.y = v;
                        p->SetPosition(q);
                    },
                    y, duration),
                 t);
}

Tween Tweens::MoveZ(Transform& t, float z, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->Position().z; },
                    [p](float v) {
                        Vector3 q = p->Position();
                        q.z = v;
                        p->SetPosition(q);
                    },
                    z, duration),
                 t);
}

Tween Tweens::MoveLocal(Transform& t, const Vector3& position, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, position,
                    duration),
                 t);
}

// Works like MoveX, but in the parent's space, so a moving parent carries the result along.
Tween Tweens::MoveLocalX(Transform& t, float x, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalPosition().x; },
                    [p](float v) {
                        Vector3 q = p->LocalPosition();
                        q.x = v;
                        p->SetLocalPosition(q);
                    },
                    x, duration),
                 t);
}

Tween Tweens::MoveLocalY(Transform& t, float y, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalPosition().y; },
                    [p](float v) {
                        Vector3 q = p->LocalPosition();
                        q.y = v;
                        p->SetLocalPosition(q);
                    },
                    y, duration),
                 t);
}

Tween Tweens::MoveLocalZ(Transform& t, float z, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalPosition().z; },
                    [p](float v) {
                        Vector3 q = p->LocalPosition();
                        q.z = v;
                        p->SetLocalPosition(q);
                    },
                    z, duration),
                 t);
}

// EulerAngles mode animates the three angles as a plain vector; the other mode converts to a
// quaternion first, which forgets whole turns. From 0 to 270 about y, the first turns 270 degrees
// forward and the second 90 degrees back.
Tween Tweens::Rotate(Transform& t, const Vector3& eulerAngles, float duration, RotateMode mode) {
    Transform* p = &t;
    if (mode == RotateMode::EulerAngles)
        return Bound(To([p] { return p->EulerAngles(); }, [p](const Vector3& v) { p->SetEulerAngles(v); }, eulerAngles,
                        duration),
                     t);
    return Rotate(t, Quaternion::Euler(eulerAngles), duration);
}

Tween Tweens::Rotate(Transform& t, const Quaternion& rotation, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->Rotation(); }, [p](const Quaternion& q) { p->SetRotation(q); }, rotation, duration),
                 t);
}

Tween Tweens::RotateLocal(Transform& t, const Vector3& eulerAngles, float duration, RotateMode mode) {
    Transform* p = &t;
    if (mode == RotateMode::EulerAngles)
        return Bound(To([p] { return p->LocalEulerAngles(); }, [p](const Vector3& v) { p->SetLocalEulerAngles(v); },
                        eulerAngles, duration),
                     t);
    return RotateLocal(t, Quaternion::Euler(eulerAngles), duration);
}

Tween Tweens::RotateLocal(Transform& t, const Quaternion& rotation, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalRotation(); }, [p](const Quaternion& q) { p->SetLocalRotation(q); }, rotation,
                    duration),
                 t);
}

Tween Tweens::Scale(Transform& t, const Vector3& scale, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, scale, duration),
                 t);
}

// Ends with the same scale on every axis, so proportions are not kept: (1, 2, 1) scaled to 2 ends
// at (2, 2, 2).
Tween Tweens::Scale(Transform& t, float uniformScale, float duration) {
    return Scale(t, Vector3{uniformScale, uniformScale, uniformScale}, duration);
}

// Rereads the scale at every step, so the other two axes stay free for other tweens.
Tween Tweens::ScaleX(Transform& t, float x, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalScale().x; },
                    [p](float v) {
                        Vector3 q = p->LocalScale();
                        q.x = v;
                        p->SetLocalScale(q);
                    },
                    x, duration),
                 t);
}

Tween Tweens::ScaleY(Transform& t, float y, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalScale().y; },
                    [p](float v) {
                        Vector3 q = p->LocalScale();
                        q.y = v;
                        p->SetLocalScale(q);
                    },
                    y, duration),
                 t);
}

Tween Tweens::ScaleZ(Transform& t, float z, float duration) {
    Transform* p = &t;
    return Bound(To([p] { return p->LocalScale().z; },
                    [p](float v) {
                        Vector3 q = p->LocalScale();
                        q.z = v;
                        p->SetLocalScale(q);
                    },
                    z, duration),
                 t);
}

// The start value is read once when the tween starts, and each step writes start plus offset on
// all three axes. Other changes to the local position during the punch are therefore overwritten.
Tween Tweens::PunchPosition(Transform& t, const Vector3& punch, float duration, int32_t vibrations, float elasticity) {
    Transform* p = &t;
    return TransformShape(
        t, [p] { return p->LocalPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, duration,
        detail::PunchShape{punch, vibrations, elasticity});
}

// The punch is added to the scale, not multiplied: a scale of 1 with a punch of 0.2 peaks at 1.2.
Tween Tweens::PunchScale(Transform& t, const Vector3& punch, float duration, int32_t vibrations, float elasticity) {
    Transform* p = &t;
    return TransformShape(
        t, [p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, duration,
        detail::PunchShape{punch, vibrations, elasticity});
}

// The offsets are added to each Euler angle separately, not composed as a rotation.
Tween Tweens::PunchRotation(Transform& t, const Vector3& punch, float duration, int32_t vibrations, float elasticity) {
    Transform* p = &t;
    return TransformShape(
        t, [p] { return p->LocalEulerAngles(); }, [p](const Vector3& v) { p->SetLocalEulerAngles(v); }, duration,
        detail::PunchShape{punch, vibrations, elasticity});
}

// Any non-zero strength moves all three axes; for a shake in a plane, use the vector overload with
// a zero axis.
Tween Tweens::ShakePosition(Transform& t, float duration, float strength, int32_t vibrations, float randomness,
                            bool snapping, bool fadeOut) {
    return ShakePosition(t, duration, Vector3{strength, strength, strength}, vibrations, randomness, snapping, fadeOut);
}

Tween Tweens::ShakePosition(Transform& t, float duration, const Vector3& strength, int32_t vibrations, float randomness,
                            bool snapping, bool fadeOut) {
    Transform* p = &t;
    Tween tween = TransformShape(
        t, [p] { return p->LocalPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, duration,
        detail::ShakeShape{strength, vibrations, randomness, 0u, fadeOut});
    // Snapping is applied to start plus offset, not to the offset alone.
    return tween.SetSnapping(snapping);
}

// The seed given here is overwritten by StartShape, so the pattern is settled when the shake
// starts, not when it is made.
Tween Tweens::ShakeRotation(Transform& t, float duration, const Vector3& strength, int32_t vibrations, float randomness,
                            bool fadeOut) {
    Transform* p = &t;
    return TransformShape(
        t, [p] { return p->LocalEulerAngles(); }, [p](const Vector3& v) { p->SetLocalEulerAngles(v); }, duration,
        detail::ShakeShape{strength, vibrations, randomness, 0u, fadeOut});
}

Tween Tweens::ShakeScale(Transform& t, float duration, const Vector3& strength, int32_t vibrations, float randomness,
                         bool fadeOut) {
    Transform* p = &t;
    return TransformShape(
        t, [p] { return p->LocalScale(); }, [p](const Vector3& v) { p->SetLocalScale(v); }, duration,
        detail::ShakeShape{strength, vibrations, randomness, 0u, fadeOut});
}

// The hops rise along world y whatever the direction of travel. With the relative flag, StartShape
// adds the start value to `end`: from x = 1 with an end of 3, it lands on 4.
Tween Tweens::Jump(Transform& t, const Vector3& end, float height, int32_t count, float duration, bool snapping) {
    Transform* p = &t;
    Tween tween = TransformShape(
        t, [p] { return p->Position(); }, [p](const Vector3& v) { p->SetPosition(v); }, duration,
        detail::JumpShape{end, height, count});
    return tween.SetSnapping(snapping);
}

// Here both `end` and the hops are in the parent's space, so a tilted parent tilts the hops.
Tween Tweens::JumpLocal(Transform& t, const Vector3& end, float height, int32_t count, float duration, bool snapping) {
    Transform* p = &t;
    Tween tween = TransformShape(
        t, [p] { return p->LocalPosition(); }, [p](const Vector3& v) { p->SetLocalPosition(v); }, duration,
        detail::JumpShape{end, height, count});
    return tween.SetSnapping(snapping);
}

// No target is bound, since the time scale belongs to no object. Each step writes the scale
// outright, so of two such tweens running together the one stepped last decides the value.
Tween Tweens::TimeScale(float end, float duration) {
    // An overshooting ease must not ask for a negative scale, which the clock refuses.
    return To([] { return Time::TimeScale(); }, [](float v) { Time::SetTimeScale(v > 0.0f ? v : 0.0f); }, end,
              duration);
}

}  // namespace engine
