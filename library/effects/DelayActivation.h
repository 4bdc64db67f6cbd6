#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Routine.h"
#include "engine/routine/Segment.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Shows Target a while after this component is enabled: Target is hidden at creation and at
// each enabling, and shown Delay seconds later (on UpdateSegment's clock), or at once for a
// delay of 0 or less. The wait ends without showing Target as soon as this object is destroyed
// or no longer active in the hierarchy; disabling only the component does not stop it.
class DelayActivation : public engine::Component {
public:
    float Delay = 0;                                         // editor-set, seconds
    engine::Ref<engine::SceneObject> Target;                 // editor-set
    engine::Segment UpdateSegment = engine::Segment::Frame;  // editor-set

    void OnCreate() override;
    void OnEnable() override;

    static void DeclareFields(engine::Declaration<DelayActivation>& d);

private:
    static engine::Routine ActivateAfter(float seconds, engine::Ref<engine::SceneObject> target);
};

}  // namespace library
