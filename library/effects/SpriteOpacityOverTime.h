#pragma once

#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "engine/routine/Routine.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Sets its sprite's opacity from a curve ten times a second while enabled. The curve is read at
// the absolute game time plus an offset (StartOffsetRatio of the curve's last key time), so
// sprites with different offsets flicker out of step. An empty curve disables the component.
class SpriteOpacityOverTime : public engine::Component {
public:
    // Game seconds between two samples.
    static constexpr float SampleInterval = 0.1f;

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<SpriteOpacityOverTime>& d);

private:
    engine::Routine Fade();

    engine::AnimationCurve _opacityOverTime;  // editor-set
    float _startOffsetRatio = 0;              // editor-set, 0 to 1
};

}  // namespace library
