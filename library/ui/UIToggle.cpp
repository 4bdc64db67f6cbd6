/*
 * Follows a toggle from enable to disable and passes its state on to objects, events and an
 * overlay. OnEnable settles which toggle is used, shows its present state and then subscribes
 * Refresh, which handles later changes until OnDisable unsubscribes it. Both paths switch the
 * objects before they invoke events, so event handlers find the objects already in their new
 * state.
 */
#include "library/ui/UIToggle.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/widgets/Toggle.h"

namespace library {

void UIToggle::SwitchObjects(bool isOn) const {
    for (const auto& o : _onObjects)
        if (engine::SceneObject* object = o.Get()) object->SetActive(isOn);
    // Runs second, so an object in both lists ends up in the state that the off list gives it.
    for (const auto& o : _offObjects)
        if (engine::SceneObject* object = o.Get()) object->SetActive(!isOn);
}

void UIToggle::Refresh(bool isOn) {
    SwitchObjects(isOn);
    if (_useEvents) (isOn ? _onToggleOn : _onToggleOff).Invoke();
}

void UIToggle::RefreshOnEnable(bool isOn) {
    SwitchObjects(isOn);
    // The enable events replace the change events: with both flags set one enable event fires, and
    // with neither set just the objects switch.
    if (_useOnEnableEvents)
        (isOn ? _onEnableToggleOn : _onEnableToggleOff).Invoke();
    else if (_useEvents)
        (isOn ? _onToggleOn : _onToggleOff).Invoke();
}

bool UIToggle::IsInteractable() const {
    const engine::Toggle* toggle = _toggle.Get();
    return toggle != nullptr && toggle->Interactable();
}

void UIToggle::SetIsInteractable(bool value) {
    if (engine::Toggle* toggle = _toggle.Get()) toggle->SetInteractable(value);
    // The overlay is matched to the toggle here and in OnEnable, so interactability should be
    // changed through this method.
    if (engine::Canvas* overlay = _fadeDisabledCanvas.Get()) overlay->Owner().SetActive(!value);
}

void UIToggle::OnEnable() {
    // Without one set, the toggle of the own object (what the editing tools would have filled in).
    engine::Toggle* toggle = _toggle.Get();
    if (toggle == nullptr) toggle = GetComponent<engine::Toggle>();
    if (toggle == nullptr) return;
    // Kept so that OnDisable removes the listener from this same toggle and the interactable
    // methods reach it too.
    _toggle = toggle;
    RefreshOnEnable(toggle->IsOn());
    toggle->OnValueChanged.AddListener(this, &UIToggle::Refresh);
    if (engine::Canvas* overlay = _fadeDisabledCanvas.Get()) {
        overlay->Owner().SetActive(true);
        overlay->SetOverrideSorting(true);
        int32_t below = 0;
        if (auto* canvas = GetComponentInParent<engine::Canvas>(true)) below = canvas->SortingOrder();
        // An enclosing canvas at order 5 puts the overlay at 6; with none found it gets 1.
        overlay->SetSortingOrder(below + 1);
        if (toggle->Interactable()) overlay->Owner().SetActive(false);
    }
}

void UIToggle::OnDisable() {
    if (engine::Toggle* toggle = _toggle.Get()) toggle->OnValueChanged.RemoveListener(this, &UIToggle::Refresh);
}

void UIToggle::DeclareFields(engine::Declaration<UIToggle>& d) {
    d.Field("_toggle", &UIToggle::_toggle)
        .Field("_fadeDisabledCanvas", &UIToggle::_fadeDisabledCanvas)
        .Field("_onObjects", &UIToggle::_onObjects)
        .Field("_offObjects", &UIToggle::_offObjects)
        .Field("_useEvents", &UIToggle::_useEvents)
        .Field("_onToggleOn", &UIToggle::_onToggleOn)
        .Field("_onToggleOff", &UIToggle::_onToggleOff)
        .Field("_useOnEnableEvents", &UIToggle::_useOnEnableEvents)
        .Field("_onEnableToggleOn", &UIToggle::_onEnableToggleOn)
        .Field("_onEnableToggleOff", &UIToggle::_onEnableToggleOff)
        .Method("Refresh", &UIToggle::Refresh);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UIToggle);
