#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
template <class T>
class Declaration;
}

namespace game {

class GameCharacter;
class TrackCentreLine;

// Steering: turns the finger's horizontal drag, as touch steering reports it, into a sideways
// target for the runner and puts the runner there every frame. No easing and no speed limit, only
// the track's half-width as a bound.
//
// The target is an offset across the direction of travel from the centre line of the current
// track segment (GameCharacter::CentreLine), so steering keeps working after a turn. On a track
// that has not turned the centre line is x = 0 of the parent's space and the offset is the x.
class PlayerInput : public engine::Component {
public:
    // A drag across this share of the screen's width moves the target across the whole track
    // (twice the half-width), whatever the screen's size. Anything that steers by touch, a
    // person's thumb or the bot's, is measured by it.
    static constexpr float TrackDragWidthShare = 0.6f;

    // The finger's current position in screen pixels, or zero when it was lifted. The first
    // position after zero only starts a drag; later ones move the target by their horizontal
    // change (see TrackDragWidthShare).
    void SetMoveDirection(const engine::Vector2& position);
    // Back to the centre line (the level end).
    void ResetPosition();
    // The runner's position in track coordinates (x across the centre line, y height, z along it)
    // as of the last report, with x the clamped target.
    const engine::Vector3& MoveTarget() const { return _moveTarget; }
    float XThreshHold() const { return _xThreshHold; }

    // The centre line changed under the runner (a turn): the target is taken afresh from where
    // the runner stands, measured from the new line, so a finger at rest moves nothing.
    void RebaseOnCentreLine();

    void OnFrame() override;

    static void DeclareFields(engine::Declaration<PlayerInput>& d);

private:
    const TrackCentreLine& CentreLine() const;
    void TakeTargetFromPosition();

    float _xThreshHold = 1;  // editor-set: the track's half-width in the parent's space
    engine::Vector2 _lastTouchPosition;
    engine::Vector3 _moveTarget;
    mutable engine::Ref<GameCharacter> _character;
};

}  // namespace game
