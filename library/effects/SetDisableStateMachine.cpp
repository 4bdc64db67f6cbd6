/*
 * Pauses an animator on entry to a state and, when the minimum duration is positive, starts a
 * routine that enables it again. Static initialisation registers this state behaviour and its
 * object-deactivating sibling under their class names. The range comes from the state's fields,
 * with the class defaults passed as fallbacks.
 */
#include "library/effects/SetDisableStateMachine.h"

#include "engine/animation/Animator.h"
#include "engine/animation/StateBehaviourFields.h"
#include "engine/base/Errors.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Routines.h"
#include "library/effects/SetInactiveStateMachine.h"

namespace library {

namespace {

engine::Routine EnableAfter(float seconds, engine::Ref<engine::Animator> animator) {
    // The animator may be destroyed during the wait, so the reference is resolved after it, not
    // before.
    co_await engine::Wait::Seconds(seconds);
    if (engine::Animator* a = animator.Get()) a->SetEnabled(true);
}

// Data files name these classes; the layers are linked whole, so registering here runs.
const bool Registered = [] {
    engine::StateBehaviour::Register<SetDisableStateMachine>("SetDisableStateMachine");
    engine::StateBehaviour::Register<SetInactiveStateMachine>("SetInactiveStateMachine");
    return true;
}();

}  // namespace

SetDisableStateMachine::SetDisableStateMachine() = default;

SetDisableStateMachine::SetDisableStateMachine(const engine::StateBehaviourFields& fields) {
    _durationMinMax.Min = fields.Float("_durationMinMax.Min", _durationMinMax.Min);
    _durationMinMax.Max = fields.Float("_durationMinMax.Max", _durationMinMax.Max);
}

void SetDisableStateMachine::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& /*state*/,
                                          int32_t /*layer*/) {
    (void)Registered;
    animator.SetEnabled(false);
    // The default Min of -1 ends here, leaving the animator disabled with no routine to wake it.
    if (_durationMinMax.Min <= 0) return;
    const float duration = _durationMinMax.GetRandom();
    engine::Segment segment;
    // A mode without a case throws rather than waiting on a clock that does not match the
    // animator's.
    switch (animator.UpdateMode()) {
        case engine::AnimatorUpdateMode::Normal: segment = engine::Segment::Frame; break;
        case engine::AnimatorUpdateMode::Physics: segment = engine::Segment::FixedStep; break;
        case engine::AnimatorUpdateMode::UnscaledTime: segment = engine::Segment::RealTime; break;
        default:
            throw engine::ArgumentOutOfRangeError("SetDisableStateMachine: the animator's update mode has no segment");
    }
    animator.SetEnabled(false);
    engine::Routines::Run(EnableAfter(duration, engine::Ref<engine::Animator>(&animator)), segment);
}

}  // namespace library
