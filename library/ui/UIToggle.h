#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/serialization/SceneEvent.h"

namespace engine {
class Canvas;
class SceneObject;
class Toggle;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Mirrors a toggle's state onto two lists of objects (one active exactly while it is on, the other
// while it is off) and onto scene events, and dims the toggle with an overlay canvas while it is
// not interactable. At enable it shows the current state at once, with the enable events when
// asked for, else with the change events.
class UIToggle : public engine::Component {
public:
    // The toggle's value-changed listener.
    void Refresh(bool isOn);
    void RefreshOnEnable(bool isOn);

    bool IsInteractable() const;
    void SetIsInteractable(bool value);

    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UIToggle>& d);

private:
    void SwitchObjects(bool isOn) const;

    // All editor-set.
    engine::Ref<engine::Toggle> _toggle;
    engine::Ref<engine::Canvas> _fadeDisabledCanvas;
    std::vector<engine::Ref<engine::SceneObject>> _onObjects;
    std::vector<engine::Ref<engine::SceneObject>> _offObjects;
    bool _useEvents = false;
    engine::SceneEvent<> _onToggleOn;
    engine::SceneEvent<> _onToggleOff;
    bool _useOnEnableEvents = false;
    engine::SceneEvent<> _onEnableToggleOn;
    engine::SceneEvent<> _onEnableToggleOff;
};

}  // namespace library
