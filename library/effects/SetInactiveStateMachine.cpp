/*
 * Switches off the object that owns the animator as soon as the state is entered, not merely the
 * animator itself.
 */
#include "library/effects/SetInactiveStateMachine.h"

#include "engine/animation/Animator.h"
#include "engine/core/SceneObject.h"

namespace library {

void SetInactiveStateMachine::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& /*state*/,
                                           int32_t /*layer*/) {
    animator.Owner().SetActive(false);
}

}  // namespace library
