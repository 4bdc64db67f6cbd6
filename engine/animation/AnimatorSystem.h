#pragma once

#include <vector>

#include "engine/core/World.h"

namespace engine {

class Animator;

// Advances the running animators of a world: Physics-mode animators in every fixed step (after the
// physics systems added before it), the others in the AfterFrame phase, that is after the frame
// hooks and before the late-frame hooks, so late-frame code (camera rigs, ground snapping) sees
// this frame's pose. Animators join while they run and leave when they stop.
class AnimatorSystem : public WorldSystem {
public:
    static AnimatorSystem& Of(World& world) {
        return world.GetOrAddSystem<AnimatorSystem>({FramePhase::FixedStep, FramePhase::AfterFrame});
    }

    void Add(Animator& animator);
    void Remove(Animator& animator);
    std::size_t Count() const;

    void OnPhase(FramePhase phase) override;

private:
    std::vector<Animator*> _animators;
    int _passes = 0;  // nesting of update passes; removals during a pass leave holes
    bool _holes = false;
};

}  // namespace engine
