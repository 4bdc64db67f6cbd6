/*
 * Polls the button once a frame and, when its state differs from _wasInteractable, lets Refresh
 * switch the decorations and raise the scene events. OnCreate has to find the button first, since
 * the other methods work on that stored reference.
 */
#include "game/ui/UIButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"

namespace game {

void UIButton::OnCreate() {
    _button = GetComponent<engine::Button>();
    if (!_button) engine::Log::Warning("UIButton needs a Button on its object.", this);
    // Needed even without a change: a button that starts out not interactable equals the initial
    // false of _wasInteractable, so OnFrame alone would not apply that state.
    Refresh();
}

void UIButton::OnFrame() {
    const engine::Button* button = _button.Get();
    if (button != nullptr && button->IsInteractable() != _wasInteractable) Refresh();
}

void UIButton::Refresh() {
    const engine::Button* button = _button.Get();
    _wasInteractable = button != nullptr && button->IsInteractable();
    for (const engine::Ref<engine::SceneObject>& shown : _objectsShownWhenInteractable)
        if (engine::SceneObject* o = shown.Get()) o->SetActive(_wasInteractable);
    for (const engine::Ref<engine::SceneObject>& hidden : _objectsHiddenWhenInteractable)
        if (engine::SceneObject* o = hidden.Get()) o->SetActive(!_wasInteractable);
    // A direct call to Refresh raises these events even when the state is the same as before.
    _onInteractableChanged.Invoke(_wasInteractable);
    if (_wasInteractable)
        _onInteractable.Invoke();
    else
        _onNotInteractable.Invoke();
}

void UIButton::DeclareFields(engine::Declaration<UIButton>& d) {
    d.Field("_objectsShownWhenInteractable", &UIButton::_objectsShownWhenInteractable)
        .Field("_objectsHiddenWhenInteractable", &UIButton::_objectsHiddenWhenInteractable)
        .Field("_onInteractableChanged", &UIButton::_onInteractableChanged)
        .Field("_onInteractable", &UIButton::_onInteractable)
        .Field("_onNotInteractable", &UIButton::_onNotInteractable)
        .Method("Refresh", &UIButton::Refresh);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIButton);
