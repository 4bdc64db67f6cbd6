#pragma once

#include <cstdint>
#include <utility>

#include "engine/base/InlineFunction.h"
#include "engine/base/TimeMode.h"
#include "engine/math/Ease.h"

namespace engine {

class Object;

namespace detail {

// A tween's identity: its pool slot and the serial the slot had when the tween was made. Serials
// are never reused, so a handle to an ended tween stays harmless: every operation on it is a no-op.
struct TweenId {
    uint32_t index = 0;
    uint32_t serial = 0;
    friend bool operator==(const TweenId&, const TweenId&) = default;
};

enum class TweenCallback : int32_t { Complete, Update, Kill };

bool TweenIsActive(TweenId id);
bool TweenIsPlaying(TweenId id);
float TweenDuration(TweenId id);
float TweenElapsed(TweenId id);
void TweenSetEase(TweenId id, Ease ease, float overshootOrAmplitude, float period, bool withParameters);
void TweenSetDelay(TweenId id, float seconds);
void TweenSetTimeMode(TweenId id, TimeMode mode);
void TweenSetTarget(TweenId id, const Object& target);
void TweenSetCallback(TweenId id, TweenCallback which, InlineFunction<void()> callback);
void TweenKill(TweenId id, bool complete);
void TweenSetPaused(TweenId id, bool paused);

// The operations tweens and sequences share. Every setter returns the handle so calls chain:
//   Tweens::MoveLocalX(t, 3, 0.5f).SetEase(Ease::Linear).OnComplete([this] { Land(); });
// Set things up in the call that makes the tween: a tween reads its start value and settings when
// it starts playing, normally in the frame's tween step of the frame it was made in.
template <class Derived>
class TweenControls {
public:
    // Ease::Unset picks the facility's default ease.
    Derived& SetEase(Ease ease) {
        TweenSetEase(_id, ease, 1.70158f, 0.0f, false);
        return Self();
    }
    // For Back (overshoot) and Elastic (amplitude, period) eases.
    Derived& SetEase(Ease ease, float overshootOrAmplitude, float period = 0.0f) {
        TweenSetEase(_id, ease, overshootOrAmplitude, period, true);
        return Self();
    }
    // Seconds before it starts, on its own clock. Inside a sequence the delay shifts its start.
    Derived& SetDelay(float seconds) {
        TweenSetDelay(_id, seconds);
        return Self();
    }
    // Scaled (the default) or real time. A tween inside a sequence follows the sequence's clock.
    Derived& SetTimeMode(TimeMode mode) {
        TweenSetTimeMode(_id, mode);
        return Self();
    }
    // Binds the tween to an object: it ends, without completing, once that object is destroyed,
    // and Tweens::Kill(target) finds it.
    Derived& SetTarget(const Object& target) {
        TweenSetTarget(_id, target);
        return Self();
    }
    // Runs once, when the end is reached (or Complete is called).
    template <class F>
    Derived& OnComplete(F&& callback) {
        TweenSetCallback(_id, TweenCallback::Complete, InlineFunction<void()>(std::forward<F>(callback)));
        return Self();
    }
    // Runs after every step that wrote a value.
    template <class F>
    Derived& OnUpdate(F&& callback) {
        TweenSetCallback(_id, TweenCallback::Update, InlineFunction<void()>(std::forward<F>(callback)));
        return Self();
    }
    // Runs once when the tween ends for any reason: completed, killed, or its target went away.
    template <class F>
    Derived& OnKill(F&& callback) {
        TweenSetCallback(_id, TweenCallback::Kill, InlineFunction<void()>(std::forward<F>(callback)));
        return Self();
    }

    // Stops it where it is, or (complete) jumps to the end first and runs the completion callback.
    void Kill(bool complete = false) const { TweenKill(_id, complete); }
    void Complete() const { TweenKill(_id, true); }
    void Pause() const { TweenSetPaused(_id, true); }
    void Play() const { TweenSetPaused(_id, false); }

    // Not yet ended (paused counts as active).
    bool IsActive() const { return TweenIsActive(_id); }
    bool IsPlaying() const { return TweenIsPlaying(_id); }
    float Duration() const { return TweenDuration(_id); }
    // Seconds played so far, without the delay.
    float Elapsed() const { return TweenElapsed(_id); }

    TweenId Id() const { return _id; }

protected:
    TweenControls() = default;
    explicit TweenControls(TweenId id) : _id(id) {}
    ~TweenControls() = default;

    TweenId _id;

private:
    Derived& Self() { return static_cast<Derived&>(*this); }
};

}  // namespace detail
}  // namespace engine
