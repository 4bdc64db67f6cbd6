/*
 * Samples a curve into the sprite's alpha from a routine that lives between enabling and
 * disabling. Stopping it on disable matters: otherwise enabling again could leave two fades
 * writing to the same sprite.
 */
#include "library/effects/SpriteOpacityOverTime.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/routine/Routines.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

void SpriteOpacityOverTime::OnEnable() {
    // Also keeps the last-key index in Fade from going below zero.
    if (_opacityOverTime.Length() < 1) {
        SetEnabled(false);
        return;
    }
    engine::Routines::Start(*this, Fade());
}

void SpriteOpacityOverTime::OnDisable() { engine::Routines::StopAll(*this); }

engine::Routine SpriteOpacityOverTime::Fade() {
    engine::SpriteRenderer* sprite = GetComponent<engine::SpriteRenderer>();
    if (sprite == nullptr) sprite = &Owner().AddComponent<engine::SpriteRenderer>();
    const engine::Ref<engine::SpriteRenderer> target(sprite);
    // Red, green and blue are captured once, so a colour change made elsewhere while the fade runs
    // is overwritten at the next sample.
    const engine::Color c = sprite->GetColor();
    // With a last key at 2 s and a ratio of 0.5 the offset is 1 s.
    const float offset = _opacityOverTime[_opacityOverTime.Length() - 1].time * _startOffsetRatio;
    // The routine is owned by this component: it stops when the component does.
    for (;;) {
        engine::SpriteRenderer* s = target.Get();
        if (s == nullptr) co_return;
        const float alpha = _opacityOverTime.Evaluate(offset + static_cast<float>(engine::Time::GameTime()));
        s->SetColor(engine::Color(c.r, c.g, c.b, alpha));
        co_await engine::Wait::Seconds(SampleInterval);
    }
}

void SpriteOpacityOverTime::DeclareFields(engine::Declaration<SpriteOpacityOverTime>& d) {
    d.Field("_opacityOverTime", &SpriteOpacityOverTime::_opacityOverTime)
        .Field("_startOffsetRatio", &SpriteOpacityOverTime::_startOffsetRatio);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::SpriteOpacityOverTime);
