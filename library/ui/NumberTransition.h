#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/AnimationCurve.h"
#include "engine/routine/Routine.h"

namespace engine {
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Counts the number shown in its text towards a new value along the Speed curve (elapsed seconds
// of game time to the fraction of the way), shown as a whole number with group separators. One
// transition runs at a time: a new Change cuts the running one off where it stands, which becomes
// the new start. The number to start from is read back from the text each time it is enabled.
class NumberTransition : public engine::Component {
public:
    engine::AnimationCurve Speed = engine::AnimationCurve::Linear(0, 0, 1, 1);  // editor-set

    void Change(float value);
    engine::Routine DoTransition(float end);

    float Number() const { return _number; }

    void OnCreate() override;
    void OnEnable() override;

    static void DeclareFields(engine::Declaration<NumberTransition>& d);

private:
    void Show() const;

    float _number = 0;
    engine::Ref<engine::Text> _text;
};

}  // namespace library
