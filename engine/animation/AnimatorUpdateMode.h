#pragma once

#include <cstdint>

#include "engine/serialization/EnumDescription.h"

namespace engine {

// Which clock drives an animator. Normal and UnscaledTime update after the frame hooks (before the
// late-frame hooks); Physics updates once per fixed step, with the fixed step.
enum class AnimatorUpdateMode : int32_t {
    Normal = 0,        // scaled frame time: stops when the time scale is 0
    Physics = 1,       // the fixed step: stops with the fixed steps when the time scale is 0
    UnscaledTime = 2,  // real frame time: runs on through pauses and slow motion
};

inline void DeclareEnum(EnumDeclaration<AnimatorUpdateMode>& e) {
    e.Value("Normal", AnimatorUpdateMode::Normal)
        .Value("Physics", AnimatorUpdateMode::Physics)
        .Value("UnscaledTime", AnimatorUpdateMode::UnscaledTime);
}

}  // namespace engine
