#pragma once

#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
class RectTransform;
template <class T>
class Declaration;
}  // namespace engine

// The component library has a UIEventTrigger of its own (pointer events on one element); this one
// is the game's screen-wide press and release, so it lives one namespace further in. Files that
// see both classes name this one "game::ui::UIEventTrigger".
namespace game::ui {

// Screen-wide press and release of the primary pointer, except over the areas it is told to
// leave alone (the buttons drawn over the play field).
class UIEventTrigger : public engine::Component {
public:
    // True when the screen point lies inside any of the rectangles, each seen through the camera
    // that draws its canvas.
    static bool Contains(std::span<const engine::Ref<engine::RectTransform>> rects, engine::Vector2 screenPoint);

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIEventTrigger>& d);

private:
    // editor-set
    engine::SceneEvent<> _onEnable;
    engine::SceneEvent<> _onDisable;
    std::vector<engine::Ref<engine::RectTransform>> _ignoredRects;
    engine::SceneEvent<> _onPointerDown;
    engine::SceneEvent<> _onPointerUp;
};

}  // namespace game::ui
