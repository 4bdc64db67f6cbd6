/*
 * Treats the alpha of one canvas group as the fade level, either written at once or driven by a
 * tween handed back to the caller. Reads, writes and tweens look the group up through Group() on
 * each call, so one assigned or added later is picked up.
 */
#include "game/ui/UIFade.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"

namespace game {

engine::CanvasGroup* UIFade::Group() const {
    if (engine::CanvasGroup* group = _canvasGroup.Get()) return group;
    return GetComponent<engine::CanvasGroup>();
}

float UIFade::Alpha() const {
    const engine::CanvasGroup* group = Group();
    return group != nullptr ? group->Alpha() : 0.0f;
}

void UIFade::SetAlpha(float alpha) {
    // Without a group the value is dropped silently; only To logs a warning.
    if (engine::CanvasGroup* group = Group()) group->SetAlpha(alpha);
}

void UIFade::ToInstant(bool isIn) { SetAlpha(isIn ? 1.0f : 0.0f); }

engine::Tween UIFade::To(bool isIn, float duration) {
    engine::CanvasGroup* group = Group();
    if (group == nullptr) {
        engine::Log::Warning("UIFade has no canvas group to fade.", this);
        return {};
    }
    return engine::Tweens::Fade(*group, isIn ? 1.0f : 0.0f, duration)
        .SetEase(isIn ? engine::Ease::OutSine : engine::Ease::InQuart);
}

void UIFade::OnCreate() {
    // Only this object is checked, so it gets a group even when _canvasGroup names another one,
    // which Group() still prefers.
    if (GetComponent<engine::CanvasGroup>() == nullptr) Owner().AddComponent<engine::CanvasGroup>();
}

void UIFade::DeclareFields(engine::Declaration<UIFade>& d) { d.Field("_canvasGroup", &UIFade::_canvasGroup); }

}  // namespace game

GR_REGISTER_COMPONENT(game::UIFade);
