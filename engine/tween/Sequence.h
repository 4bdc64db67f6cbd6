#pragma once

#include <utility>

#include "engine/tween/Tween.h"
#include "engine/tween/TweenControls.h"

namespace engine {

class Sequence;

namespace detail {
void SequenceInsert(TweenId sequence, float time, TweenId child);
void SequenceAppend(TweenId sequence, TweenId child);
void SequenceAppendInterval(TweenId sequence, float seconds);
void SequenceInsertCallback(TweenId sequence, float time, InlineFunction<void()> callback);
void SequenceAppendCallback(TweenId sequence, InlineFunction<void()> callback);
}  // namespace detail

// A handle to a sequence of tweens: a timeline on which tweens (and other sequences, and
// callbacks) start at given times. The sequence has its own clock, ease (Linear unless set: it
// reshapes the whole timeline on top of each tween's own ease), delay, target and callbacks.
// An empty sequence is valid; it completes at its first step.
//
// Build it in one go, in the frame it is made: a tween can join only before it starts playing,
// and its start value is read when the sequence reaches its start time.
class Sequence : public detail::TweenControls<Sequence> {
public:
    Sequence() = default;
    explicit Sequence(detail::TweenId id) : TweenControls(id) {}

    // Starts the tween `time` seconds into the sequence (plus the tween's own delay).
    Sequence& Insert(float time, const Tween& tween) {
        detail::SequenceInsert(_id, time, tween.Id());
        return *this;
    }
    Sequence& Insert(float time, const Sequence& sequence) {
        detail::SequenceInsert(_id, time, sequence.Id());
        return *this;
    }
    // Starts it when everything added so far has ended.
    Sequence& Append(const Tween& tween) {
        detail::SequenceAppend(_id, tween.Id());
        return *this;
    }
    Sequence& Append(const Sequence& sequence) {
        detail::SequenceAppend(_id, sequence.Id());
        return *this;
    }
    // Lengthens the sequence by a pause.
    Sequence& AppendInterval(float seconds) {
        detail::SequenceAppendInterval(_id, seconds);
        return *this;
    }
    template <class F>
    Sequence& InsertCallback(float time, F&& callback) {
        detail::SequenceInsertCallback(_id, time, InlineFunction<void()>(std::forward<F>(callback)));
        return *this;
    }
    template <class F>
    Sequence& AppendCallback(F&& callback) {
        detail::SequenceAppendCallback(_id, InlineFunction<void()>(std::forward<F>(callback)));
        return *this;
    }
};

}  // namespace engine
