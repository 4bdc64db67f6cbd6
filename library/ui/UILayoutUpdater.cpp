/*
 * Keeps an object's layout components on for a counted number of late frames after each enable,
 * then turns them off. The flag decides how it ends: either the component stays enabled with the
 * layout off, or it disables itself and its disable hook turns the layout off.
 */
#include "library/ui/UILayoutUpdater.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/ContentSizeFitter.h"
#include "engine/ui/layout/LayoutGroup.h"

namespace library {

void UILayoutUpdater::SetLayoutEnabled(bool enabled) const {
    if (auto* fitter = GetComponent<engine::ContentSizeFitter>()) fitter->SetEnabled(enabled);
    if (auto* group = GetComponent<engine::LayoutGroup>()) group->SetEnabled(enabled);
}

void UILayoutUpdater::OnCreate() {
    if (!_updateOnceWhenActivated) SetEnabled(false);
}

void UILayoutUpdater::OnEnable() {
    SetLayoutEnabled(true);
    _timer = LayoutPasses;
}

void UILayoutUpdater::OnLateFrame() {
    // Starting from 2, the first late frame leaves 1 and returns; the second reaches 0 and goes on
    // to switch the layout off.
    if (_timer > 0) {
        --_timer;
        if (_timer > 0) return;
    }
    if (_updateOnceWhenActivated)
        SetLayoutEnabled(false);
    else
        SetEnabled(false);
}

void UILayoutUpdater::OnDisable() { SetLayoutEnabled(false); }

void UILayoutUpdater::DeclareFields(engine::Declaration<UILayoutUpdater>& d) {
    d.Field("_updateOnceWhenActivated", &UILayoutUpdater::_updateOnceWhenActivated);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UILayoutUpdater);
