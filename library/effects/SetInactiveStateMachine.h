#pragma once

#include <cstdint>

#include "engine/animation/StateBehaviour.h"

namespace library {

// On an animator state: entering it deactivates the animator's object.
class SetInactiveStateMachine : public engine::StateBehaviour {
public:
    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int32_t layer) override;
};

}  // namespace library
