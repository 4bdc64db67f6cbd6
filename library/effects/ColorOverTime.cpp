/*
 * Animates one target's colour from a gradient. OnCreate picks the target and remembers its
 * colour, OnEnable restarts the clock, OnFrame samples the gradient at the elapsed share of
 * Duration, and OnDisable restores the remembered colour. Both writers go through Apply, which
 * uses the type index chosen at creation.
 */
#include "library/effects/ColorOverTime.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/UIImage.h"
#include "library/effects/OverTime.h"

namespace library {

void ColorOverTime::OnCreate() {
    if (auto* sprite = GetComponent<engine::SpriteRenderer>()) {
        _sprite = sprite;
        _typeIndex = 0;
        _startColor = sprite->GetColor();
    } else if (auto* image = GetComponent<engine::UIImage>()) {
        _image = image;
        _typeIndex = 1;
        _startColor = image->GetColor();
    } else if (auto* text = GetComponent<engine::Text>()) {
        _text = text;
        _typeIndex = 2;
        _startColor = text->GetColor();
        // The start colour has to be read first, since this overwrites it.
        text->SetColor(engine::Color::White());
    } else {
        // The type index stays -1 here, so a later Apply on this component does nothing.
        engine::Object::Destroy(this);
    }
}

// Each enabling starts the gradient from its beginning instead of resuming.
void ColorOverTime::OnEnable() { _startTime = engine::Time::GameTime(); }

void ColorOverTime::OnFrame() {
    // When Advance returns false, no colour is applied in this frame.
    if (!OverTime::Advance(*this, _startTime, Duration, Loop)) return;
    const double now = engine::Time::GameTime();
    // With a duration of 5, a frame 2 seconds after the start samples the gradient at 0.4.
    Apply(Gradient.Evaluate(static_cast<float>((now - _startTime) / Duration)));
}

void ColorOverTime::OnDisable() { Apply(_startColor); }

void ColorOverTime::Apply(const engine::Color& color) {
    switch (_typeIndex) {
        case 0:
            if (auto* sprite = _sprite.Get()) sprite->SetColor(color);
            break;
        case 1:
            if (auto* image = _image.Get()) image->SetColor(color);
            break;
        case 2:
            // A cross-fade of no duration: the tint is the colour at once, alpha included.
            if (auto* text = _text.Get()) text->SetTint(color);
            break;
        default: break;
    }
}

void ColorOverTime::DeclareFields(engine::Declaration<ColorOverTime>& d) {
    d.Field("Gradient", &ColorOverTime::Gradient)
        .Field("Duration", &ColorOverTime::Duration)
        .Field("Loop", &ColorOverTime::Loop)
        .Field("ResetColorOnDisable", &ColorOverTime::ResetColorOnDisable);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::ColorOverTime);
