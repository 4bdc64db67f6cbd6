/*
 * Animates a displayed number with a routine that steps once a frame. Enabling seeds the current
 * number from the text, and a change restarts the routine from whatever that number is by then.
 * Each step stores the new number before showing it, so an interrupted run hands its progress to
 * the next one.
 */
#include "library/ui/NumberTransition.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/text/NumberText.h"
#include "engine/ui/widgets/Text.h"

namespace library {

void NumberTransition::OnCreate() { _text = GetComponent<engine::Text>(); }

void NumberTransition::OnEnable() {
    const engine::Text* text = _text.Get();
    // A missing text component or text that does not parse makes the count start from 0.
    const auto parsed = text != nullptr ? engine::NumberText::Parse(text->GetText()) : std::nullopt;
    _number = parsed ? static_cast<float>(*parsed) : 0.0f;
}

void NumberTransition::Change(float value) {
    engine::Routines::StopAll(*this);
    engine::Routines::Start(*this, DoTransition(value));
}

void NumberTransition::Show() const {
    if (engine::Text* text = _text.Get()) text->SetText(engine::NumberText::Grouped(_number, 0));
}

engine::Routine NumberTransition::DoTransition(float end) {
    const float start = _number;
    const double startTime = engine::Time::GameTime();
    // The time of the curve's last key is the duration; a curve without keys gives 0, so the loop
    // runs exactly one step.
    const float maxTime = Speed.Length() > 0 ? Speed[Speed.Length() - 1].time : 0.0f;
    float t = 0;
    do {
        t = static_cast<float>(engine::Time::GameTime() - startTime);
        // From 100 to 200, a curve value of 0.25 gives 125, and an overshooting 1.2 is held at
        // 200.
        _number = start + (end - start) * std::clamp(Speed.Evaluate(t), 0.0f, 1.0f);
        Show();
        co_await engine::Wait::NextFrame();
    } while (t < maxTime);
}

void NumberTransition::DeclareFields(engine::Declaration<NumberTransition>& d) {
    d.Field("Speed", &NumberTransition::Speed).Method("Change", &NumberTransition::Change);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::NumberTransition);
