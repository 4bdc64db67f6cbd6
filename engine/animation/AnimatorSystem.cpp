/*
 * Keeps a list of non-owned animator pointers and, in each phase, updates those whose mode
 * matches, with that mode's time step. An update may add or remove animators, so the list has to
 * stay walkable while it changes.
 */
#include "engine/animation/AnimatorSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Time.h"

namespace engine {

void AnimatorSystem::Add(Animator& animator) {
    // An animator removed and added again mid-pass gets a new slot at the end, as its old one is
    // null.
    if (std::find(_animators.begin(), _animators.end(), &animator) == _animators.end()) _animators.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    const auto it = std::find(_animators.begin(), _animators.end(), &animator);
    if (it == _animators.end()) return;
    // Erasing mid-pass would shift later entries: with [A, B, C], removing A during its own update
    // would make i = 1 skip B.
    if (_passes > 0) {
        *it = nullptr;
        _holes = true;
    } else {
        _animators.erase(it);
    }
}

std::size_t AnimatorSystem::Count() const {
    return static_cast<std::size_t>(
        std::count_if(_animators.begin(), _animators.end(), [](Animator* a) { return a != nullptr; }));
}

void AnimatorSystem::OnPhase(FramePhase phase) {
    const TimeState& time = Time::State();
    ++_passes;
    // Animators that join during the pass (enabled by an event) start with the next pass.
    const std::size_t count = _animators.size();
    // An index stays valid when Add reallocates the vector; an iterator would not.
    for (std::size_t i = 0; i < count; ++i) {
        Animator* a = _animators[i];
        if (a == nullptr) continue;
        const AnimatorUpdateMode mode = a->UpdateMode();
        if (phase == FramePhase::FixedStep) {
            if (mode == AnimatorUpdateMode::Physics) a->Update(time.fixedDeltaTime);
        } else if (phase == FramePhase::AfterFrame) {
            if (mode == AnimatorUpdateMode::Normal)
                a->Update(time.deltaTime);
            else if (mode == AnimatorUpdateMode::UnscaledTime)
                a->Update(time.unscaledDeltaTime);
        }
    }
    // Compacting waits for the outermost pass, since outer loops still hold their index and count.
    if (--_passes == 0 && _holes) {
        _animators.erase(std::remove(_animators.begin(), _animators.end(), nullptr), _animators.end());
        _holes = false;
    }
}

}  // namespace engine
