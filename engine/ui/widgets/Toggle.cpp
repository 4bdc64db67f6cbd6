/*
 * Switches toggles on and off and keeps their groups to one at a time. A change of value runs
 * through Toggle::Set, which lets the group's rule refuse a switch-off, stores the value, updates
 * the check graphic, has the group turn the others off and then runs the event. The group lists
 * plain pointers to its active toggles: OnEnable and SetGroup enter them, OnDisable and SetGroup
 * take them out.
 */
#include "engine/ui/widgets/Toggle.h"

#include <algorithm>

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Graphic.h"
#include "engine/ui/widgets/ToggleGroup.h"

namespace engine {

void Toggle::DeclareFields(Declaration<Toggle>& d) {
    d.Base<Selectable>()
        .Property("_isOn", &Toggle::IsOn, &Toggle::SetIsOnWithoutNotify)
        .Field("_graphic", &Toggle::_graphic)
        .Field("_group", &Toggle::_group)
        .Field("OnValueChanged", &Toggle::OnValueChanged)
        .Method("SetIsOn", &Toggle::SetIsOn);
}
GR_REGISTER_COMPONENT(Toggle);

void ToggleGroup::DeclareFields(Declaration<ToggleGroup>& d) {
    d.Field("_allowSwitchOff", &ToggleGroup::_allowSwitchOff)
        .Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOffNotifying);
}
GR_REGISTER_COMPONENT(ToggleGroup);

Graphic* Toggle::CheckGraphic() const { return _graphic.Get(); }
ToggleGroup* Toggle::Group() const { return _group.Get(); }

void Toggle::SetCheckGraphic(Graphic* graphic) {
    _graphic = graphic;
    ShowCheck();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = _group.Get()) old->Unregister(*this);
    _group = group;
    if (group != nullptr && IsActiveAndEnabled()) {
        group->Register(*this);
        // A toggle that joins while on wins: the others go off, and their events run.
        if (_isOn) group->NotifyToggleOn(*this, true);
    }
}

void Toggle::Set(bool value, bool notify) {
    if (_isOn == value) return;
    ToggleGroup* group = _group.Get();
    // The one toggle that is on in a group stays on unless the group allows none.
    if (!value && group != nullptr && IsActiveAndEnabled() && !group->AllowSwitchOff()) {
        bool another = false;
        for (Toggle* t : group->Toggles()) another = another || (t != this && t->_isOn);
        // With A on and B off, switching A off ends here, with no event; with both on, it goes
        // through.
        if (!another) return;
    }
    // Stored before the group and the event run, so listeners already read the new value. The
    // toggles going off run their events before this one does.
    _isOn = value;
    ShowCheck();
    if (value && group != nullptr && IsActiveAndEnabled()) group->NotifyToggleOn(*this, notify);
    if (notify) OnValueChanged.Invoke(_isOn);
}

void Toggle::ShowCheck() {
    if (Graphic* g = _graphic.Get(); g != nullptr && g->Enabled() != _isOn) g->SetEnabled(_isOn);
}

void Toggle::OnPointerClick(PointerEventData& /*data*/) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    // Set skips an unchanged value, so a graphic that disagrees with the toggle is corrected here.
    ShowCheck();
    if (ToggleGroup* group = _group.Get()) {
        group->Register(*this);
        if (_isOn) group->NotifyToggleOn(*this, true);
    }
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* group = _group.Get()) group->Unregister(*this);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(_toggles.begin(), _toggles.end(), [](const Toggle* t) { return t->IsOn(); });
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = _allowSwitchOff;
    // Without this, Set would refuse to switch off the last toggle that is on.
    _allowSwitchOff = true;
    const auto toggles = _toggles;
    for (Toggle* t : toggles) t->Set(false, notify);
    _allowSwitchOff = allow;
}

void ToggleGroup::Register(Toggle& toggle) {
    if (std::find(_toggles.begin(), _toggles.end(), &toggle) == _toggles.end()) _toggles.push_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle) { std::erase(_toggles, &toggle); }

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    const bool allow = _allowSwitchOff;
    _allowSwitchOff = true;  // the others may go off now: one is on
    // A copy, because listeners run by Set may register or unregister toggles, which would
    // invalidate a loop over _toggles.
    const auto toggles = _toggles;
    for (Toggle* t : toggles)
        if (t != &toggle) t->Set(false, notify);
    _allowSwitchOff = allow;
}

// The listed toggles drop their reference, so a later OnDisable finds no group to leave.
void ToggleGroup::OnDestroy() {
    for (Toggle* t : _toggles) t->_group.Reset();
    _toggles.clear();
}

}  // namespace engine
