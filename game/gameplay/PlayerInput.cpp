/*
 * Steers in two stages: touch reports change the target's x, and OnFrame puts the runner at that
 * offset from the centre line. Both stages take the line from the character on the same object, so
 * after a turn the line has to change before RebaseOnCentreLine is called.
 */
#include "game/gameplay/PlayerInput.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/TrackCentreLine.h"

namespace game {

using engine::Vector2;
using engine::Vector3;

// Below this the runner counts as on its target and is left alone.
static constexpr float OnTargetDistance = 0.001f;

const TrackCentreLine& PlayerInput::CentreLine() const {
    static const TrackCentreLine untouched;
    // Looked up at the first need and kept. While there is no character, each call searches again
    // and steering uses a default line.
    GameCharacter* character = _character.Get();
    if (character == nullptr) {
        character = GetComponent<GameCharacter>();
        _character = character;
    }
    return character != nullptr ? character->CentreLine() : untouched;
}

void PlayerInput::TakeTargetFromPosition() { _moveTarget = CentreLine().ToTrack(GetTransform().LocalPosition()); }

void PlayerInput::SetMoveDirection(const Vector2& position) {
    if (position == _lastTouchPosition) return;
    if (position != Vector2::Zero() && _lastTouchPosition != Vector2::Zero()) {
        TakeTargetFromPosition();
        const float width = static_cast<float>(engine::Screen::Width());
        // A screen without width has no drag to measure.
        const float share = width > 0.0f ? (position.x - _lastTouchPosition.x) / (width * TrackDragWidthShare) : 0.0f;
        // With a half-width of 1 and a screen 1000 pixels wide, a drag of 150 pixels is a share of
        // 150 / 600 = 0.25, so the target moves by 2 * 1 * 0.25 = 0.5.
        const float step = 2.0f * _xThreshHold * share;
        _moveTarget.x = engine::Math::Clamp(_moveTarget.x + step, -_xThreshHold, _xThreshHold);
    }
    _lastTouchPosition = position;
}

// Changes only the target; the next OnFrame moves the runner.
void PlayerInput::ResetPosition() { _moveTarget.x = 0.0f; }

void PlayerInput::RebaseOnCentreLine() {
    TakeTargetFromPosition();
    _moveTarget.x = engine::Math::Clamp(_moveTarget.x, -_xThreshHold, _xThreshHold);
}

void PlayerInput::OnFrame() {
    engine::Transform& t = GetTransform();
    const TrackCentreLine& line = CentreLine();
    const Vector3 local = t.LocalPosition();
    if (std::fabs(_moveTarget.x - line.Offset(local)) < OnTargetDistance) return;
    t.SetLocalPosition(line.WithOffset(local, _moveTarget.x));
}

void PlayerInput::DeclareFields(engine::Declaration<PlayerInput>& d) {
    d.Field("_xThreshHold", &PlayerInput::_xThreshHold).Method("ResetPosition", &PlayerInput::ResetPosition);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::PlayerInput);
