#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class CanvasGroup;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The full-screen overlay that fades the game in and out: its canvas group's alpha is the fade
// (1 covers the screen). The overlay needs a canvas group; one is added when its object has none.
class UIFade : public engine::Component {
public:
    // 0 when there is no canvas group yet.
    float Alpha() const;
    void SetAlpha(float alpha);

    // To 1 (isIn) or 0 at once.
    void ToInstant(bool isIn);
    // To 1 over `duration` easing out (isIn), or to 0 easing in. The tween is the caller's to chain on;
    // it ends with the canvas group.
    engine::Tween To(bool isIn, float duration);

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<UIFade>& d);

private:
    // The editor-set group, or the one on this object.
    engine::CanvasGroup* Group() const;

    engine::Ref<engine::CanvasGroup> _canvasGroup;
};

}  // namespace game
