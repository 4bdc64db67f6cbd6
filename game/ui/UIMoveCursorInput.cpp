/*
 * Lets one pointer at a time own the joystick, from its press to its release, and keeps the
 * direction the cursor reports for it. _pointerId is the lock: a press takes it, drags must match
 * it, and a release or a disable frees it. The handlers are hooked up in OnStart and taken off
 * again in OnDestroy.
 */
#include "game/ui/UIMoveCursorInput.h"

#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/events/EventTrigger.h"
#include "engine/ui/events/PointerEventData.h"
#include "game/ui/UIMoveCursor.h"

namespace game {

using engine::EventTriggerType;
using engine::PointerEventData;

void UIMoveCursorInput::OnStart() {
    engine::EventTrigger* trigger = _eventTrigger.Get();
    if (trigger == nullptr || !_moveCursor) {
        engine::Log::Error("UIMoveCursorInput needs _eventTrigger and _moveCursor set; the joystick stays still.",
                           this);
        return;
    }
    trigger->AddEntry(EventTriggerType::PointerDown).callback.Add(this, &UIMoveCursorInput::OnPointerDown);
    trigger->AddEntry(EventTriggerType::Drag).callback.Add(this, &UIMoveCursorInput::OnDrag);
    trigger->AddEntry(EventTriggerType::PointerUp).callback.Add(this, &UIMoveCursorInput::OnPointerUp);
    _listening = true;
}

void UIMoveCursorInput::OnPointerDown(PointerEventData& data) {
    // While one finger holds the joystick, a second press must not move the zone away from under
    // it.
    if (!IsActiveAndEnabled() || _pointerId.has_value()) return;
    UIMoveCursor* cursor = _moveCursor.Get();
    if (cursor == nullptr) return;
    _pointerId = data.PointerId();
    _direction = engine::Vector2::Zero();
    cursor->SpawnJoystick(data);
}

void UIMoveCursorInput::OnDrag(PointerEventData& data) {
    // An empty _pointerId equals no id, so a drag whose press was refused is ignored too.
    if (!IsActiveAndEnabled() || _pointerId != data.PointerId()) return;
    if (UIMoveCursor* cursor = _moveCursor.Get()) _direction = cursor->UpdateCursorPosition(data);
}

void UIMoveCursorInput::OnPointerUp(PointerEventData& data) {
    // There is no check for being enabled here: OnDisable has already emptied _pointerId, so a
    // late release simply fails this comparison.
    if (_pointerId != data.PointerId()) return;
    _pointerId.reset();
    _direction = engine::Vector2::Zero();
    if (UIMoveCursor* cursor = _moveCursor.Get()) cursor->Release();
}

void UIMoveCursorInput::OnDisable() {
    if (!_pointerId.has_value()) return;
    // The release may not arrive while this is off. An id left behind would make OnPointerDown
    // refuse every later press.
    _pointerId.reset();
    _direction = engine::Vector2::Zero();
    if (UIMoveCursor* cursor = _moveCursor.Get()) cursor->Release();
}

void UIMoveCursorInput::OnDestroy() {
    if (!_listening) return;
    engine::EventTrigger* trigger = _eventTrigger.Get();
    if (trigger == nullptr) return;
    // Only this component's entries: the trigger may serve touch steering too.
    for (const auto& entry : trigger->Triggers()) {
        // The entries made in OnStart are not remembered, so each entry is asked to drop all three
        // handlers, whatever its event type.
        entry->callback.Remove(this, &UIMoveCursorInput::OnPointerDown);
        entry->callback.Remove(this, &UIMoveCursorInput::OnDrag);
        entry->callback.Remove(this, &UIMoveCursorInput::OnPointerUp);
    }
}

void UIMoveCursorInput::DeclareFields(engine::Declaration<UIMoveCursorInput>& d) {
    d.Field("_eventTrigger", &UIMoveCursorInput::_eventTrigger).Field("_moveCursor", &UIMoveCursorInput::_moveCursor);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIMoveCursorInput);
