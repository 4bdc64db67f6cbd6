#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector3.h"

namespace engine {
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Scales its object by Size over Duration seconds of game time (the curve's time runs 0 to 1),
// relative to the scale the object had at creation; again and again with Loop, else once, after
// which it disables itself.
class SizeOverTime : public engine::Component {
public:
    engine::AnimationCurve Size = engine::AnimationCurve::Linear(0, 1, 1, 1);  // editor-set
    float Duration = 5;                                                        // editor-set, seconds
    bool Loop = true;                                                          // editor-set

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<SizeOverTime>& d);

private:
    double _startTime = 0;
    engine::Vector3 _originalSize = engine::Vector3::One();
    engine::Transform* _transform = nullptr;
};

}  // namespace library
