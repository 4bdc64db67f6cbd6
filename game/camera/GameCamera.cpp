/*
 * Drives the camera rig by tweening its properties, with one stored set of values telling whether
 * the rig is on the player or away on a scripted move. To stores the set if there is none and
 * returns a sequence towards the new values; ResetPlayerTracking uses the set up and returns the
 * sequence back. The count of raised-zone entries is kept apart from this, yet its tweens write
 * the same pitch as the scripted moves. OnCreate has to find the rig before any of these, or Rig
 * throws.
 */
#include "game/camera/GameCamera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"
#include "library/camera/TargetCamera.h"

namespace game {

using engine::Sequence;
using engine::Tweens;
using engine::Vector3;
using library::TargetCamera;

namespace {

// Property tweens of the rig, bound to it so that none outlives it.
engine::Tween PitchTo(TargetCamera* rig, float value, float duration) {
    return Tweens::To([rig] { return rig->Pitch(); }, [rig](float v) { rig->SetPitch(v); }, value, duration)
        .SetTarget(*rig);
}
engine::Tween YawTo(TargetCamera* rig, float value, float duration) {
    return Tweens::To([rig] { return rig->Yaw(); }, [rig](float v) { rig->SetYaw(v); }, value, duration)
        .SetTarget(*rig);
}
engine::Tween DistanceTo(TargetCamera* rig, float value, float duration) {
    return Tweens::To([rig] { return rig->Distance(); }, [rig](float v) { rig->SetDistance(v); }, value, duration)
        .SetTarget(*rig);
}
engine::Tween FovTo(TargetCamera* rig, float value, float duration) {
    return Tweens::To([rig] { return rig->FOV(); }, [rig](float v) { rig->SetFOV(v); }, value, duration)
        .SetTarget(*rig);
}
engine::Tween SmoothTimeTo(TargetCamera* rig, float value, float duration) {
    return Tweens::To([rig] { return rig->PositionSmoothTime(); }, [rig](float v) { rig->SetPositionSmoothTime(v); },
                      value, duration)
        .SetTarget(*rig);
}
engine::Tween TargetPositionTo(TargetCamera* rig, const Vector3& value, float duration) {
    return Tweens::To([rig] { return rig->TargetPosition(); }, [rig](const Vector3& v) { rig->SetTargetPosition(v); },
                      value, duration)
        .SetTarget(*rig);
}

}  // namespace

void GameCamera::DeclareFields(engine::Declaration<GameCamera>&) {}

GameCamera& GameCamera::Instance() {
    if (GameCamera* live = _instance.Get()) return *live;
    TargetCamera& rig = TargetCamera::Instance();
    // Making the rig can run this component's OnCreate, which registers it, so the reference is
    // looked at a second time.
    if (GameCamera* live = _instance.Get()) return *live;
    // The rig was set up before its GameCamera's creation hook ran (or a duplicate rig took the
    // registration down with it): the rig's own component is the one.
    if (GameCamera* own = rig.GetComponent<GameCamera>()) {
        _instance = own;
        return *own;
    }
    throw engine::InvalidOperationError("The camera rig '" + std::string(rig.Owner().Name()) +
                                        "' carries no GameCamera (its template is " + TargetCamera::ResourcePath() +
                                        ").");
}

TargetCamera& GameCamera::Rig() const {
    TargetCamera* rig = _targetCamera.Get();
    if (rig == nullptr)
        throw engine::InvalidOperationError("GameCamera on '" + std::string(Owner().Name()) +
                                            "' needs a TargetCamera on the same object.");
    return *rig;
}

engine::Transform* GameCamera::Player() {
    // Looked up only while nothing is cached. Without a running game the result stays null, and
    // ResetPlayerTracking passes that null on to the rig.
    if (!_player && Game::HasInstance())
        if (PlayerInfo* player = Game::Instance().Player()) _player = &player->GetTransform();
    return _player.Get();
}

void GameCamera::OnCreate() {
    _instance = this;
    _targetCamera = GetComponent<TargetCamera>();
    if (!_targetCamera) {
        engine::Log::Error("GameCamera on '" + std::string(Owner().Name()) +
                               "' needs a TargetCamera on the same object.",
                           this);
        return;
    }
    if (PlayerInfo* player = Game::Instance().Player())
        _player = &player->GetTransform();
    else
        engine::Log::Warning("GameCamera: the game has no player, so the camera follows nothing.", this);
    if (_player) _targetCamera->SetTrackedTargetTransform(_player.Get());
    // Read once, before any move or raise made through this component can have changed the pitch.
    // Leaving the last raised zone returns to this value, not to the pitch just before the raise.
    _defaultPitch = _targetCamera->Pitch();
}

void GameCamera::OnDestroy() {
    // Another instance may have registered itself since, and its registration must survive this
    // one's end.
    if (_instance.Get() == this) _instance.Reset();
}

Sequence GameCamera::To(float duration, std::optional<Vector3> position, float pitch, float yaw, float distance,
                        float fov, float smoothTime) {
    // The negated comparison is true for NaN as well as for negative values, and isfinite adds
    // infinity. It stands before the values are stored, so a refused call leaves IsTrackingPlayer
    // as it was.
    if (!(duration >= 0.0f) || !std::isfinite(duration))
        throw engine::ArgumentOutOfRangeError(
            "GameCamera.To: the duration must be a finite number of seconds, 0 or more, not " +
            std::to_string(duration) + ".");
    TargetCamera& rig = Rig();
    TargetCamera* r = &rig;
    // Only the first move of a series stores values: going from pitch 30 to 50 and then to 70
    // still resets to 30. All six are stored whatever the arguments are, so even a move that
    // changes nothing ends the tracking state.
    if (!_resetValues)
        _resetValues = ResetValues{
            rig.Pitch(), rig.Yaw(), rig.Distance(), rig.FOV(), rig.PositionSmoothTime(), rig.GetTransform().Position()};

    // Every tween goes in at time 0, so they run side by side and the sequence lasts one duration,
    // not their sum.
    Sequence move = Tweens::NewSequence();
    if (position) {
        // Writing the target position makes the rig follow its marker from the first step on; the
        // root's offset goes to zero so that the pivot ends exactly on the point.
        move.Insert(0.0f, TargetPositionTo(r, *position, duration));
        move.Insert(0.0f, Tweens::Move(rig.GetTransform(), Vector3::Zero(), duration));
    }
    // Unchanged is NaN, which compares unequal even to itself, so only isnan can recognise it.
    if (!std::isnan(pitch)) move.Insert(0.0f, PitchTo(r, pitch, duration));
    if (!std::isnan(yaw)) move.Insert(0.0f, YawTo(r, yaw, duration));
    if (!std::isnan(distance)) move.Insert(0.0f, DistanceTo(r, distance, duration));
    if (!std::isnan(fov)) move.Insert(0.0f, FovTo(r, fov, duration));
    if (!std::isnan(smoothTime)) move.Insert(0.0f, SmoothTimeTo(r, smoothTime, duration));
    return move;
}

std::optional<Sequence> GameCamera::ResetPlayerTracking(float duration) {
    // Tested ahead of the duration, so with nothing to reset even a bad duration returns empty
    // instead of throwing.
    if (!_resetValues) return std::nullopt;
    if (!(duration >= 0.0f) || !std::isfinite(duration))
        throw engine::ArgumentOutOfRangeError(
            "GameCamera.ResetPlayerTracking: the duration must be a finite number of seconds, 0 or more, not " +
            std::to_string(duration) + ".");
    TargetCamera& rig = Rig();
    TargetCamera* r = &rig;
    // The rig gets its target back at once, not when the returned sequence starts; the tweens then
    // bring the other values home.
    rig.SetTrackedTargetTransform(Player());

    // Copied because the optional is emptied before the tweens are built. From that reset on
    // IsTrackingPlayer is true again, although the way back has not been played yet.
    const ResetValues stored = *_resetValues;
    // The rig reads its yaw in [0, 360): turn back the short way round from wherever it reads
    // now. For a rig authored at yaw 0 this is 0 below a reading of 180 and 360 from there on; a
    // rig authored at 180 or more would otherwise spin a whole turn on its way back.
    const float current = rig.Yaw();
    // With a reading of 350 and a stored yaw of 10 the difference is 20, so the tween runs up to
    // 370 instead of turning back through 340 degrees.
    const float yawTarget = current + engine::Math::DeltaAngle(current, stored.yaw);
    _resetValues.reset();

    // All six values are tweened back, including those no move touched.
    Sequence back = Tweens::NewSequence();
    back.Insert(0.0f, PitchTo(r, stored.pitch, duration));
    back.Insert(0.0f, FovTo(r, stored.fov, duration));
    back.Insert(0.0f, YawTo(r, yawTarget, duration));
    back.Insert(0.0f, DistanceTo(r, stored.distance, duration));
    back.Insert(0.0f, SmoothTimeTo(r, stored.smoothTime, duration));
    back.Insert(0.0f, Tweens::Move(rig.GetTransform(), stored.offset, duration));
    return back;
}

void GameCamera::SetPlayerTrackingHeight(bool high) {
    PitchTo(&Rig(), high ? RaisePitch : _defaultPitch, 0.5f).SetEase(engine::Ease::InOutSine);
}

void GameCamera::EnterRaisedArea() {
    ++_raisedAreaEntries;
    SetPlayerTrackingHeight(true);
}

void GameCamera::LeaveRaisedArea(int32_t count) {
    // A call with nothing entered stops here, so it cannot start a lowering tween.
    if (count <= 0 || _raisedAreaEntries <= 0) return;
    // With two entries, leaving one gives 1 and the view stays up; leaving the other gives 0 and
    // lowers it. A count above the entries held is cut at 0, so the next entry starts from 1
    // again.
    _raisedAreaEntries = std::max<int32_t>(0, _raisedAreaEntries - count);
    if (_raisedAreaEntries == 0) SetPlayerTrackingHeight(false);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::GameCamera);
