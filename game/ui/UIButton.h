#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
class Button;
class SceneObject;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Follows the interactable state of the button on its object: shows one set of decorations while
// it can be pressed and another while it cannot, and tells the scene each time the state changes.
class UIButton : public engine::Component {
public:
    void Refresh();

    void OnCreate() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIButton>& d);

private:
    // editor-set
    std::vector<engine::Ref<engine::SceneObject>> _objectsShownWhenInteractable;
    std::vector<engine::Ref<engine::SceneObject>> _objectsHiddenWhenInteractable;
    engine::SceneEvent<bool> _onInteractableChanged;
    engine::SceneEvent<> _onInteractable;
    engine::SceneEvent<> _onNotInteractable;

    engine::Ref<engine::Button> _button;
    bool _wasInteractable = false;
};

}  // namespace game
