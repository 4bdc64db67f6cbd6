/*
 * Turns pointer events and the interactable flags into one selection state and shows it as a tint
 * on the target graphic. The events only change two counters; CurrentState derives the state from
 * them, and ApplyState compares it with the state last shown and sets the tint or starts a fade.
 * OnFrame advances that fade and also notices changes that arrive without an event.
 */
#include "engine/ui/widgets/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/events/PointerEventData.h"
#include "engine/ui/widgets/Graphic.h"

namespace engine {

void DeclareFields(Declaration<ColorBlock>& d) {
    d.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier)
        .Field("fadeDuration", &ColorBlock::fadeDuration);
}

void Selectable::DeclareFields(Declaration<Selectable>& d) {
    d.Field("_interactable", &Selectable::_interactable)
        .Field("_transition", &Selectable::_transition)
        .Field("_colors", &Selectable::_colors)
        .Field("_targetGraphic", &Selectable::_targetGraphic)
        .Method("SetInteractable", &Selectable::SetInteractable);
}
GR_REGISTER_COMPONENT(Selectable);

void Selectable::SetInteractable(bool value) {
    if (_interactable == value) return;
    _interactable = value;
    // Presses are forgotten, so a control turned on again does not come back pressed; OnPointerUp
    // copes with the release that may still follow.
    if (!value) _pressed = 0;
    if (IsActiveAndEnabled()) ApplyState(false);
}

bool Selectable::IsInteractable() const {
    return _interactable && CanvasGroup::CombinedAt(GetTransform()).interactable;
}

Graphic* Selectable::TargetGraphic() const { return _targetGraphic.Get(); }

// The old graphic gets its white tint back first, because this control no longer touches it
// afterwards. The new one takes the state's colour without a fade.
void Selectable::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = _targetGraphic.Get(); old != nullptr && old != graphic) old->SetTint(Color::White());
    _targetGraphic = graphic;
    _stateKnown = false;
    if (IsActiveAndEnabled()) ApplyState(true);
}

// The order of the tests is the priority: disabled hides pressed, and pressed hides highlighted.
Selectable::SelectionState Selectable::CurrentState() const {
    if (!IsInteractable()) return SelectionState::Disabled;
    if (_pressed > 0) return SelectionState::Pressed;
    if (_hovered > 0) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::OnPointerDown(PointerEventData& /*data*/) {
    if (!IsInteractable()) return;
    ++_pressed;
    ApplyState(false);
}

// A release is handled even while the control is not interactable, so the count can fall back. The
// test keeps it from going below 0 when the press was refused or already forgotten.
void Selectable::OnPointerUp(PointerEventData& /*data*/) {
    if (_pressed > 0) --_pressed;
    ApplyState(false);
}

// Pointers are counted on a disabled control too, so it is highlighted at once if it becomes
// interactable under one.
void Selectable::OnPointerEnter(PointerEventData& /*data*/) {
    ++_hovered;
    ApplyState(false);
}

void Selectable::OnPointerExit(PointerEventData& /*data*/) {
    if (_hovered > 0) --_hovered;
    ApplyState(false);
}

void Selectable::OnCreate() {
    // The graphic on the own object is the usual target.
    if (!_targetGraphic.WasSet()) _targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
    _stateKnown = false;
    ApplyState(true);
}

// Clears the counters, so pointers from before do not count when the control is enabled again.
void Selectable::OnDisable() {
    _pressed = 0;
    _hovered = 0;
    _fading = false;
    if (Graphic* g = _targetGraphic.Get()) g->SetTint(Color::White());
}

void Selectable::ApplyState(bool instant) {
    const SelectionState state = CurrentState();
    // Repeated events in the same state must not restart a running fade.
    if (_stateKnown && state == _shownState && !instant) return;
    // Noted before the graphic is looked at; otherwise OnFrame would see a difference on each
    // frame while there is no target.
    _shownState = state;
    _stateKnown = true;
    Graphic* g = _targetGraphic.Get();
    if (g == nullptr || _transition != Transition::ColorTint) return;
    Color target = _colors.normalColor;
    switch (state) {
        case SelectionState::Normal: target = _colors.normalColor; break;
        case SelectionState::Highlighted: target = _colors.highlightedColor; break;
        case SelectionState::Pressed: target = _colors.pressedColor; break;
        case SelectionState::Disabled: target = _colors.disabledColor; break;
    }
    target = target * _colors.colorMultiplier;
    if (instant || _colors.fadeDuration <= 0.0f) {
        _fading = false;
        g->SetTint(target);
        return;
    }
    // Starts from the tint shown now, so a change in the middle of a fade goes on without a jump.
    _fadeFrom = g->Tint();
    _fadeTo = target;
    _fadeElapsed = 0;
    _fading = true;
}

void Selectable::OnFrame() {
    // A canvas group above may have changed what this control allows.
    if (_stateKnown && CurrentState() != _shownState) ApplyState(false);
    if (!_fading) return;
    Graphic* g = _targetGraphic.Get();
    if (g == nullptr) {
        _fading = false;
        return;
    }
    _fadeElapsed += Owner().GetWorld().GetTime().unscaledDeltaTime;
    // With a duration of 0.1, t is 0.25 after 0.025 seconds. A duration set to 0 during a fade
    // ends it in this frame.
    const float t = _colors.fadeDuration > 0 ? _fadeElapsed / _colors.fadeDuration : 1.0f;
    g->SetTint(Color::Lerp(_fadeFrom, _fadeTo, t));
    if (t >= 1.0f) _fading = false;
}

}  // namespace engine
