#pragma once

#include <cstdint>
#include <limits>

#include "engine/animation/StateBehaviour.h"
#include "library/foundation/MinMaxFloat.h"

namespace engine {
class StateBehaviourFields;
}

namespace library {

// On an animator state: entering it disables the animator, for good while the duration's Min is
// 0 or less, otherwise for a random time between Min and Max (Min alone without a Max), counted
// on the clock the animator runs on. The animator is enabled again only if it still exists.
// Files give "_durationMinMax.Min" and "_durationMinMax.Max".
class SetDisableStateMachine : public engine::StateBehaviour {
public:
    SetDisableStateMachine();
    explicit SetDisableStateMachine(const engine::StateBehaviourFields& fields);

    const MinMaxFloat& DurationMinMax() const { return _durationMinMax; }
    void SetDurationMinMax(const MinMaxFloat& range) { _durationMinMax = range; }

    void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state, int32_t layer) override;

private:
    MinMaxFloat _durationMinMax{-1, std::numeric_limits<float>::quiet_NaN()};
};

}  // namespace library
