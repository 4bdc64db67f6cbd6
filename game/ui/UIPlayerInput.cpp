/*
 * Sorts the drags and releases of several fingers into two slots and forwards the position of one
 * active finger to the player's PlayerInput. Both slots share _activeMovingPointerId: a slot that
 * claims a finger while it is empty makes that finger the steering one, and lifting that finger
 * empties it and sends zero. StartSequence hooks up the trigger first and then waits for the
 * player, so positions sent before that are dropped.
 */
#include "game/ui/UIPlayerInput.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/events/EventTrigger.h"
#include "engine/ui/events/PointerEventData.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"

namespace game {

using engine::PointerEventData;
using engine::Vector2;

bool UIPlayerInput::PointerInput::OnMoveDrag(const PointerEventData& e) {
    if (_movingPointerId.has_value()) {
        // False sends the event on to the second slot. A third finger gets false from both and is
        // ignored.
        if (*_movingPointerId != e.PointerId()) return false;
        if (_parent->_activeMovingPointerId == _movingPointerId) _parent->SendMoveDirection(e.Position());
        // True even when this finger does not steer: it is already held here, and the other slot
        // must not be offered it.
        return true;
    }
    // The first drag event of a finger only claims the slot.
    _movingPointerId = e.PointerId();
    // If finger 3 drags first and finger 5 second, 3 becomes active and 5 only waits in the second
    // slot. Once 3 is lifted, the next drag of 5 claims the empty first slot and makes 5 active.
    if (!_parent->_activeMovingPointerId.has_value()) _parent->_activeMovingPointerId = _movingPointerId;
    return true;
}

void UIPlayerInput::PointerInput::OnMoveUp(const PointerEventData& e) {
    if (!_movingPointerId.has_value() || *_movingPointerId != e.PointerId()) return;
    if (_parent->_activeMovingPointerId == _movingPointerId) {
        _parent->_activeMovingPointerId.reset();
        _parent->SendMoveDirection(Vector2::Zero());
    }
    // Cleared last, since the comparison above needs the id; two empty optionals would compare
    // equal.
    _movingPointerId.reset();
}

UIPlayerInput::UIPlayerInput() = default;
UIPlayerInput::~UIPlayerInput() = default;

game::PlayerInput* UIPlayerInput::PlayerInput() const { return _playerInput.Get(); }

void UIPlayerInput::OnCreate() {
    _pointerInput1 = std::make_unique<PointerInput>(*this);
    _pointerInput2 = std::make_unique<PointerInput>(*this);
}

void UIPlayerInput::OnStart() {
    // On the scheduler rather than on this component: switching steering off (or pausing, which
    // deactivates this object) before the player exists must not leave it unbound for good.
    engine::Routines::Run(StartSequence(), engine::Segment::Frame, static_cast<const engine::Object&>(*this));
}

engine::Routine UIPlayerInput::StartSequence() {
    if (engine::EventTrigger* trigger = _moveJoystickTrigger.Get()) {
        trigger->AddEntry(engine::EventTriggerType::Drag).callback.Add(this, &UIPlayerInput::OnMoveDrag);
        trigger->AddEntry(engine::EventTriggerType::PointerUp).callback.Add(this, &UIPlayerInput::OnMoveUp);
    } else {
        engine::Log::Error(
            "UIPlayerInput has no _moveJoystickTrigger: set the event trigger of the steering area. "
            "Steering stays off.",
            this);
    }
    _game = &Game::Instance();
    // The game is read through its reference at each check, so one that has gone away keeps the
    // wait going instead of being dereferenced.
    co_await engine::Wait::Until([this] {
        Game* game = _game.Get();
        return game != nullptr && game->Player() != nullptr;
    });
    _playerInput = _game->Player()->Owner().GetComponent<game::PlayerInput>();
    if (!_playerInput)
        engine::Log::Error("UIPlayerInput: the player's object '" + std::string(_game->Player()->Owner().Name()) +
                               "' has no PlayerInput, so nothing is steered.",
                           this);
}

// Carries a screen position while a finger steers, and zero to stop.
void UIPlayerInput::SendMoveDirection(const Vector2& position) {
    if (game::PlayerInput* input = _playerInput.Get()) input->SetMoveDirection(position);
}

void UIPlayerInput::OnMoveDrag(PointerEventData& data) {
    if (!_pointerInput1->OnMoveDrag(data)) _pointerInput2->OnMoveDrag(data);
}

void UIPlayerInput::OnMoveUp(PointerEventData& data) {
    // Both slots hear the release, because a waiting finger that took over the first slot is still
    // held by the second.
    _pointerInput1->OnMoveUp(data);
    _pointerInput2->OnMoveUp(data);
}

void UIPlayerInput::OnEnable() {
    if (engine::EventTrigger* trigger = _moveJoystickTrigger.Get()) trigger->SetEnabled(true);
}

void UIPlayerInput::OnDisable() {
    if (!_playerInput) return;
    // A finger lifted while the trigger is off may send no release, and its stale id would keep a
    // slot and the steering blocked. The zero below stops the player from following the last
    // position.
    _pointerInput1->Clear();
    _pointerInput2->Clear();
    _activeMovingPointerId.reset();
    SendMoveDirection(Vector2::Zero());
    if (engine::EventTrigger* trigger = _moveJoystickTrigger.Get()) trigger->SetEnabled(false);
}

void UIPlayerInput::OnDestroy() {
    if (engine::EventTrigger* trigger = _moveJoystickTrigger.Get()) trigger->ClearTriggers();
}

// Only the trigger is declared; StartSequence finds the game and the player's input at run time.
void UIPlayerInput::DeclareFields(engine::Declaration<UIPlayerInput>& d) {
    d.Field("_moveJoystickTrigger", &UIPlayerInput::_moveJoystickTrigger);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIPlayerInput);
