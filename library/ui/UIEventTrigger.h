#pragma once

#include "engine/core/Component.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Fires scene-set events as its object is shown and hidden (its enable and disable hooks). Files
// name it "library::UIEventTrigger": the game has a class of the same short name.
class UIEventTrigger : public engine::Component {
public:
    void OnEnable() override { _onEnable.Invoke(); }
    void OnDisable() override { _onDisable.Invoke(); }

    static void DeclareFields(engine::Declaration<UIEventTrigger>& d);

private:
    engine::SceneEvent<> _onEnable;   // editor-set
    engine::SceneEvent<> _onDisable;  // editor-set
};

}  // namespace library
