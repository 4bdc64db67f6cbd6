/*
 * Walks a character each frame toward a target transform, straight or along path corners, turning
 * it, adding impulses and noticing when it is stuck. MoveTo and LookAt only record the order; in
 * OnFrame, UpdateMove gathers _motion, UpdatePosition spends it through the character controller,
 * UpdatePathfinding queues a request and tests for being stuck, and UpdateRotation eases the
 * transform toward the wanted heading in _rotation. The navigation service answers a request by
 * calling EvaluatePathfinding, which refills the corners that UpdateMove follows. OnCreate must
 * run first, as it makes the controller, the move target and the obstacle.
 */
#include "library/navigation/NavigationAgent.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/CharacterController.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/navigation/Navigation.h"
#include "library/navigation/NavigationOffMeshLink.h"

namespace library {

using engine::Math;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float PathRequestInterval = 0.2f;  // seconds
constexpr float StuckTestInterval = 0.25f;   // seconds
constexpr float UnstuckingDuration = 1.0f;   // seconds
constexpr float SkinWidth = 0.05f;
constexpr float DownwardPush = 2.0f;  // units per second

float SqrHorizontal(const Vector3& a, const Vector3& b) {
    const float x = a.x - b.x, z = a.z - b.z;
    return x * x + z * z;
}
float Horizontal(const Vector3& a, const Vector3& b) { return std::sqrt(SqrHorizontal(a, b)); }
// The dot product of unit quaternions is the cosine of half the angle: 0.7071 gives 2 * 45 = 90
// degrees. The absolute value lets q and -q count as the same rotation, and min keeps rounding
// from pushing acos out of its domain.
float RotationAngle(const Quaternion& a, const Quaternion& b) {
    const float dot = Quaternion::Dot(a, b);
    if (dot > 0.999999f) return 0.0f;
    return 2.0f * std::acos(std::min(std::fabs(dot), 1.0f)) * Math::Rad2Deg;
}
// The unsigned angle, 0 when either vector is shorter than about 1e-15.
float AngleBetween(const Vector3& a, const Vector3& b) {
    if (a.SqrMagnitude() < 1e-30f || b.SqrMagnitude() < 1e-30f) return 0.0f;
    return Vector3::Angle(a, b);
}

// Slides the agent to target over several frames and snaps once within 0.1 units. It writes the
// transform directly and smooths its own copy of the position, overriding other movement
// meanwhile. The Ref is read again after every wait because the agent may be gone by then.
engine::Routine Depenetrate(engine::Ref<NavigationAgent> self, Vector3 target) {
    NavigationAgent* agent = self.Get();
    if (agent == nullptr) co_return;
    Vector3 current = agent->PositionCenter();
    Vector3 velocity;
    for (;;) {
        agent = self.Get();
        if (agent == nullptr) co_return;
        if (SqrHorizontal(agent->PositionCenter(), target) < 0.01f) {
            agent->SetPositionCenter(target);
            co_return;
        }
        current = Vector3::SmoothDamp(current, target, velocity, 0.1f, Math::Infinity, engine::Time::DeltaTime());
        agent->SetPositionCenter(current);
        co_await engine::Wait::NextFrame();
    }
}

}  // namespace

float NavigationAgent::Now() { return static_cast<float>(engine::Time::GameTime()); }

Vector3 NavigationAgent::TargetPosition() const {
    if (const engine::Transform* t = _target.Get()) return t->Position();
    return PositionCenter();
}

Vector3 NavigationAgent::PositionCenter() const { return GetTransform().Position(); }

void NavigationAgent::SetPositionCenter(const Vector3& position) { GetTransform().SetPosition(position); }

NavigationOffMeshLink* NavigationAgent::OffMeshLink() const { return _offMeshLink.Get(); }

void NavigationAgent::SetOffMeshLink(NavigationOffMeshLink* link) { _offMeshLink = link; }

engine::NavMeshObstacle* NavigationAgent::Obstacle() const { return _navMeshObstacle.Get(); }

engine::Transform* NavigationAgent::MoveTargetTransform() const { return _targetInternal.Get(); }

void NavigationAgent::SetUsesPathfinding(bool value) {
    // Repeating the current mode changes nothing, so MoveTo can be called every frame without
    // restarting the request timer or the stuck test.
    if (value == _usesPathfindingInternal) return;
    if (value) {
        _pathfindingUpdateTimeLeft = -std::numeric_limits<float>::infinity();
        _stuckPosition = PositionCenter();
        _stuckRotation = _rotation;
        _stuckTime = Now();
        SetIsUnstucking(false);
    } else {
        _navMeshPathCornerCount = 2;
        _navMeshPathCorner[1] = TargetPosition();
        _navMeshPathCornerIndex = 1;
    }
    _usesPathfindingInternal = value;
}

// The last corner is not used; the final leg aims at the live target, which may have moved since
// the search. With 4 corners, indices 1 and 2 give corners and index 3 gives TargetPosition.
Vector3 NavigationAgent::NextMoveCorner() const {
    if (_usesPathfindingInternal && !HoldPosition() && _navMeshPathCornerIndex < _navMeshPathCornerCount - 1)
        return _navMeshPathCorner[static_cast<std::size_t>(_navMeshPathCornerIndex)];
    return TargetPosition();
}

void NavigationAgent::PlaceObstacle(bool enabled) {
    engine::NavMeshObstacle* obstacle = _navMeshObstacle.Get();
    if (obstacle == nullptr) return;
    if (enabled) {
        obstacle->GetTransform().SetPosition(PositionCenter());
        obstacle->SetEnabled(true);
    } else {
        obstacle->SetEnabled(false);
    }
}

void NavigationAgent::SetCarve(bool value) {
    _carve = value;
    if (!value)
        PlaceObstacle(false);
    else if (_actualSpeed <= CarveSpeedThreshold && !_usesPathfindingInternal)
        PlaceObstacle(true);
}

// Places or removes the obstacle only when the speed crosses the threshold, not on every frame.
// The old speed is needed for that test, so the new one is stored last.
void NavigationAgent::SetActualSpeed(float value) {
    if (_carve) {
        if (value <= CarveSpeedThreshold && _actualSpeed > CarveSpeedThreshold && !_usesPathfindingInternal)
            PlaceObstacle(true);
        else if (value > CarveSpeedThreshold && _actualSpeed <= CarveSpeedThreshold)
            PlaceObstacle(false);
    }
    _actualSpeed = value;
}

// Flat distance still to go: from (0, 0) over corners (3, 4) and (3, 10) it is 5 + 6 = 11.
float NavigationAgent::PathLength() const {
    if (_navMeshPathCornerIndex >= _navMeshPathCornerCount) return 0.0f;
    float length = Horizontal(PositionCenter(), _navMeshPathCorner[static_cast<std::size_t>(_navMeshPathCornerIndex)]);
    for (int32_t i = _navMeshPathCornerIndex + 1; i < _navMeshPathCornerCount; ++i)
        length += Horizontal(_navMeshPathCorner[static_cast<std::size_t>(i - 1)],
                             _navMeshPathCorner[static_cast<std::size_t>(i)]);
    return length;
}

int32_t NavigationAgent::PathCornerCount() const {
    return _navMeshPathCornerCount >= 1 ? _navMeshPathCornerCount - _navMeshPathCornerIndex : 0;
}

void NavigationAgent::SetUsesUnstucking(bool value) {
    _usesUnstucking = value;
    if (!value) SetIsUnstucking(false);
}

// Raises Unstucking only on a change. Leaving the state restarts the stuck clock, so detection
// needs a full StuckTestInterval again.
void NavigationAgent::SetIsUnstucking(bool value) {
    if (value == _isUnstucking) return;
    _isUnstucking = value;
    if (!value) _stuckTime = Now();
    Unstucking(*this);
}

void NavigationAgent::SetDirection(const Vector3& direction) {
    if (direction.SqrMagnitude() < 0.00001f) return;
    const Vector3 flat(direction.x, 0, direction.z);
    if (flat.SqrMagnitude() < 1e-12f) return;
    _rotation = Quaternion::LookRotation(flat);
}

void NavigationAgent::SetSize(SizeType size) {
    if (size == _size) return;
    _size = size;
    if (engine::NavMeshObstacle* o = _navMeshObstacle.Get()) o->SetRadius(Navigation::Instance().GetAgentRadius(size));
}

void NavigationAgent::MoveTo(const Vector3& position, bool usesPathfinding) {
    SetUsesPathfinding(usesPathfinding);
    engine::Transform* target = _targetInternal.Get();
    if (target == nullptr) return;
    target->SetPosition(position);
    MoveTo(*target, usesPathfinding);
}

void NavigationAgent::MoveTo(engine::Transform& target, bool usesPathfinding) {
    SetUsesPathfinding(usesPathfinding);
    const Vector3 own = PositionCenter();
    const Vector3 tp = target.Position();
    const Vector3 p(tp.x, own.y, tp.z);
    // Within 0.02 units the agent counts as there. Dropping the target makes TargetPosition its
    // own position, which lets a running move end.
    if (SqrHorizontal(own, p) < 0.0004f) {
        _target.Reset();
        return;
    }
    if (!_isUpdatingMove || HoldPosition()) {
        _navMeshPathCorner[1] = p;
        _navMeshPathCornerCount = 2;
    }
    // The passed transform itself is moved to the agent's height, since MoveOneStep measures in
    // three dimensions.
    target.SetPosition(p);
    _target = &target;
    _holdPositionInternal = false;
    _autoStop = true;
    _isUpdatingMove = true;
}

void NavigationAgent::LookAt(const Vector3& targetPosition, bool autoStop) {
    if (autoStop && AngleBetween(Direction(), targetPosition - PositionCenter()) < 1.0f) return;
    engine::Transform* target = _targetInternal.Get();
    if (target == nullptr) return;
    target->SetPosition(targetPosition);
    _autoStop = autoStop;
    LookAt(*target, autoStop);
}

// Reuses the move loop for turning: holding makes MoveOneStep return before it adds motion. With
// autoStop the order ends once the target is faced; without it the agent keeps turning after the
// target. When already within 1 degree, autoStop changes nothing, so a running move goes on.
void NavigationAgent::LookAt(engine::Transform& target, bool autoStop) {
    if (autoStop && AngleBetween(Direction(), target.Position() - PositionCenter()) < 1.0f) return;
    _target = &target;
    _autoStop = autoStop;
    _holdPositionInternal = true;
    _isUpdatingMove = true;
}

void NavigationAgent::Stop() {
    _isUpdatingMove = false;
    _holdPositionInternal = false;
    _autoStop = true;
    _target.Reset();
    SetUsesPathfinding(false);
}

void NavigationAgent::WarpTo(const Vector3& targetPosition, const Quaternion& targetRotation) {
    SetPositionCenter(Navigation::Instance().SamplePosition(targetPosition, *this));
    _rotation = targetRotation;
    // Makes the next UpdatePosition discard its motion, which would otherwise shift the agent off
    // the new place.
    _warped = true;
}

void NavigationAgent::AddImpulse(const Vector3& motion) {
    // Start speed that slides the length of motion under a constant loss, from v * v = 2 * a * s:
    // with a loss of 10 and a length of 5 it is 10.
    const float s = std::sqrt(2.0f * ImpulseLoss * motion.Magnitude());
    // The directions add up but the speed is the larger of the two, so repeated pushes do not grow
    // without limit.
    const float m = std::max(s, _impulseSpeed.Magnitude());
    _impulseSpeed += motion.Normalized() * s;
    _impulseSpeed = _impulseSpeed.Normalized() * m;
}

void NavigationAgent::OnCreate() {
    const engine::NavMeshBuildSettings settings = engine::NavMesh::GetSettingsByIndex(static_cast<int32_t>(_size));
    _transform = &GetTransform();
    engine::CharacterController* controller = GetComponent<engine::CharacterController>();
    if (controller == nullptr) controller = &Owner().AddComponent<engine::CharacterController>();
    _characterController = controller;
    controller->SetSkinWidth(SkinWidth);
    // The skin adds to the shape's size, so it is taken off twice here, 2 - 0.1 = 1.9, and once
    // from the radius below.
    controller->SetHeight(2.0f - 2.0f * SkinWidth);
    controller->SetCenter(Vector3(0, 1, 0));
    controller->SetSlopeLimit(settings.agentSlope);
    controller->SetStepOffset(settings.agentClimb);
    controller->SetEnableOverlapRecovery(true);
    controller->SetRadius(settings.agentRadius - SkinWidth);

    Navigation& navigation = Navigation::Instance();
    if (_targetInternal.Get() == nullptr) {
        engine::SceneObject& target = engine::SceneObject::Create(std::string(Owner().Name()) + "_MoveTarget");
        _targetInternal = &target.GetTransform();
    }
    // Not a child of the agent, or the goal would move along with it.
    _targetInternal->SetParent(navigation.TargetsTransform(), true);
    _holdPositionInternal = false;
    _navMeshPath = engine::NavMeshPath();

    engine::SceneObject& obstacleObject = engine::SceneObject::Create(std::string(Owner().Name()) + "_Obstacle");
    engine::NavMeshObstacle& obstacle = obstacleObject.AddComponent<engine::NavMeshObstacle>();
    obstacle.SetEnabled(false);
    obstacle.SetShape(engine::NavMeshObstacleShape::Capsule);
    obstacle.SetRadius(navigation.GetAgentRadius(_size));
    obstacle.SetHeight(2);
    obstacle.SetCenter(Vector3(0, 1, 0));
    obstacle.SetCarving(true);
    obstacle.SetCarveOnlyStationary(false);
    obstacleObject.GetTransform().SetParent(navigation.ObstaclesTransform(), true);
    _navMeshObstacle = &obstacle;
    PlaceObstacle(_carve);
}

void NavigationAgent::OnEnable() {
    // Adopts a rotation set while disabled; otherwise UpdateRotation would turn back to the old
    // heading.
    _rotation = GetTransform().Rotation();
    SetUsesPathfinding(false);
    _smoothRotationVelocity = 0;
}

void NavigationAgent::OnDisable() {
    PlaceObstacle(false);
    _usesPathfindingInternal = false;
}

// Both objects hang under the navigation service, not under the agent, so they would outlive it.
void NavigationAgent::OnDestroy() {
    if (engine::Transform* t = _targetInternal.Get()) engine::Object::Destroy(&t->Owner());
    if (engine::NavMeshObstacle* o = _navMeshObstacle.Get()) engine::Object::Destroy(&o->Owner());
}

void NavigationAgent::OnFrame() {
    UpdateMove();
    UpdatePosition();
    UpdatePathfinding();
    UpdateRotation();
}

void NavigationAgent::UpdateRotation() {
    float c = GetTransform().EulerAngles().y;
    const float t = _rotation.EulerAngles().y;
    // Brings the current angle near the wanted one so the turn takes the short way. From 350 to 10
    // the difference is -340, and -340 / 180 in whole numbers is -1, so c becomes -10 and the turn
    // is 20 degrees, not 340.
    c += 360.0f * static_cast<float>(static_cast<int>(std::trunc(t - c)) / 180);
    const float y =
        Math::SmoothDamp(c, t, _smoothRotationVelocity, _smoothRotationTime, Math::Infinity, engine::Time::DeltaTime());
    GetTransform().SetRotation(Quaternion::Euler(0, y, 0));
}

void NavigationAgent::UpdateMove() {
    if (!_isUpdatingMove) return;
    if (_usesPathfindingInternal && _navMeshPath.Status() == engine::NavMeshPathStatus::PathPartial &&
        (_navMeshPathCornerCount < 1 || _navMeshPathCornerIndex == _navMeshPathCornerCount)) {
        Stop();
        return;
    }
    float r = MoveOneStep(NextMoveCorner(), 1);
    while (r >= 0) {
        if (_autoStop && SqrHorizontal(PositionCenter(), TargetPosition()) < 0.01f) {
            _isUpdatingMove = false;
            return;
        }
        ++_navMeshPathCornerIndex;
        r = MoveOneStep(NextMoveCorner(), r);
    }
    if (r < -1 && _autoStop) _isUpdatingMove = false;
}

// Turns and steps toward a point for one frame, adding the step to _motion. It returns the unused
// share of the step, 0 or more, when the point is reached, -1 when there is more to do, and -2
// when a holding agent has finished turning.
float NavigationAgent::MoveOneStep(const Vector3& targetPosition, float stepRatio) {
    const float dt = engine::Time::DeltaTime();
    const Vector3 p = PositionCenter();
    const Vector3 offset = targetPosition - p;
    const Vector3 dir = offset.Normalized();
    const float d = offset.Magnitude();
    float result;
    if (d > 0.05f) {
        const Vector3 direction = Direction();
        const float a = AngleBetween(dir, direction);
        _isTurningInternal = a > 1.0f;
        // In degrees: at a turn speed of 360 and a 0.02 s frame at most 7.2. The sign of the cross
        // product's y picks the shorter side.
        const float maxTurn = dt * _turnSpeed;
        const float sign = Vector3::Cross(direction, dir).y >= 0 ? 1.0f : -1.0f;
        if (a > maxTurn) {
            _rotation = _rotation * Quaternion::AngleAxis(sign * maxTurn, Vector3::Up());
            result = -1;
        } else {
            const Vector3 flat(offset.x, 0, offset.z);
            if (flat.SqrMagnitude() > 1e-12f) _rotation = Quaternion::LookRotation(flat, Vector3::Up());
            result = -2;
        }
    } else {
        _isTurningInternal = false;
        result = -2;
    }
    if (HoldPosition()) return result;
    // The angle left after this frame's turn slows the walk: 90 degrees halve the speed and 180
    // stop it.
    const float a2 = _isTurningInternal ? AngleBetween(dir, Direction()) : 0.0f;
    const float speed = _moveSpeed * (1.0f - a2 / 180.0f);
    const float budget = dt * speed * stepRatio;
    if (d < budget) {
        _motion += offset;
        // With a budget of 0.5 and a corner 0.2 away, 1 - 0.4 = 0.6 of the step is left. Only a
        // full step passes on a rest; without path finding there is no next corner.
        return stepRatio >= 1 && _usesPathfindingInternal ? 1.0f - d / budget : 0.0f;
    }
    // After a corner reached earlier in the frame only what is left of the frame's step remains.
    _motion += dir * budget;
    return -1;
}

void NavigationAgent::UpdatePosition() {
    const Vector3 start = PositionCenter();
    const float dt = engine::Time::DeltaTime();
    _actualMotion = _motion + _impulseSpeed * dt;
    engine::CharacterController* controller = _characterController.Get();
    if (controller != nullptr && controller->Enabled() && _actualMotion != Vector3::Zero()) {
        // The small downward push, 0.04 units in a 0.02 s frame, keeps a walking character on the
        // ground over slopes and steps.
        if (!_warped) controller->Move(_actualMotion + Vector3(0, -1, 0) * DownwardPush * dt);
        _motion = Vector3::Zero();
        if (_impulseSpeed != Vector3::Zero()) {
            const float m = std::max(_impulseSpeed.Magnitude() - ImpulseLoss * dt, 0.0f);
            _impulseSpeed = m <= 1e-6f ? Vector3::Zero() : _impulseSpeed.Normalized() * m;
        }
    }
    _warped = false;
    // Speed comes from the distance really covered, so a blocked agent reads as slow. A frame of
    // zero length is skipped because of the division.
    if (dt > 0)
        SetActualSpeed(Math::SmoothDamp(_actualSpeed, Vector3::Distance(start, PositionCenter()) / dt,
                                        _smoothSpeedVelocity, 0.01f, Math::Infinity, dt));
}

void NavigationAgent::UpdatePathfinding() {
    if (!_usesPathfindingInternal) return;
    // The timer is -infinity only before the first request after path finding was switched on.
    const bool first = std::isinf(_pathfindingUpdateTimeLeft);
    _pathfindingUpdateTimeLeft -= engine::Time::DeltaTime();
    if (_pathfindingUpdateTimeLeft > 0) return;
    Navigation& navigation = Navigation::Instance();
    // Agents that switch path finding on in the same frame (a level's agents at its start) would
    // otherwise ask in the same frame every interval for good; the second request of each waits a
    // share of one more interval, so they spread over the interval's frames. The first request
    // still goes out at once, and no agent asks more than once per interval.
    _pathfindingUpdateTimeLeft =
        PathRequestInterval + (first ? navigation.NextRequestPhase(PathRequestInterval) : 0.0f);
    navigation.RequestCalculation(*this);
    // The stuck test thus runs only when a request is due, about every 0.2 s: at 0.2 s without
    // progress it waits, at 0.4 s it is past StuckTestInterval and reports.
    if (!_usesUnstucking) return;
    const float now = Now();
    if (_isUnstucking) {
        if (now - _stuckTime >= UnstuckingDuration) SetIsUnstucking(false);
        return;
    }
    if (!_isUpdatingMove || HoldPosition()) return;
    const bool complete = _navMeshPath.Status() == engine::NavMeshPathStatus::PathComplete;
    // Squared limits: about 0.07 units with a complete path, about 0.39 otherwise. The 360 degrees
    // exceed what RotationAngle can return, at most 180, so without a complete path turning alone
    // does not count as progress.
    const float distanceLimit = complete ? 0.005f : 0.15f;
    const float angleLimit = complete ? 2.5f : 360.0f;
    if (SqrHorizontal(_stuckPosition, PositionCenter()) < distanceLimit &&
        RotationAngle(_stuckRotation, _rotation) < angleLimit) {
        if (now - _stuckTime < StuckTestInterval) return;
        _stuckTime = now;
        if (!_isUnstucking) {
            _isUnstucking = true;
            Unstucking(*this);
        }
        return;
    }
    _stuckPosition = PositionCenter();
    _stuckRotation = _rotation;
    _stuckTime = now;
}

// Called by the navigation service in queue order. Path finding may have gone off or the target
// vanished since the request, so both are tested again.
void NavigationAgent::EvaluatePathfinding(bool detectedEnemiesCarved) {
    const engine::Transform* target = _target.Get();
    if (!_usesPathfindingInternal || target == nullptr) return;
    Navigation& navigation = Navigation::Instance();
    const Vector3 own = target->Position();
    engine::NavMeshHit hit;
    navigation.SamplePosition(own, hit, *this);
    // A failed sample may leave infinite coordinates; then the raw target is used, axis by axis.
    const Vector3 goal(std::isinf(hit.position.x) ? own.x : hit.position.x, own.y,
                       std::isinf(hit.position.z) ? own.z : hit.position.z);
    navigation.CalculatePath(*this, goal, _navMeshPath);
    _navMeshPathCornerCount = _navMeshPath.GetCornersNonAlloc(_navMeshPathCorner);
    // Corner 0 is the start of the path, so walking begins at 1 unless an off-mesh link picks
    // another.
    _navMeshPathCornerIndex = 1;
    if (NavigationOffMeshLink* link = _offMeshLink.Get())
        _navMeshPathCornerIndex =
            link->GetNextCornerIndex(_navMeshPathCorner, _navMeshPathCornerCount, PositionCenter());
    // Flying paths are searched one unit up; without flattening, MoveOneStep would aim at that
    // height.
    for (int32_t i = 0; i < _navMeshPathCornerCount; ++i) _navMeshPathCorner[static_cast<std::size_t>(i)].y = 0;
    PathChanged(*this, detectedEnemiesCarved);
}

// Walks the distance covered in time along the corners ahead: at speed 4 for 2 s, legs of 5 and 6
// leave 8 - 5 = 3, half of the second leg. Beyond the last corner it gives the target.
Vector3 NavigationAgent::GetPredictedPosition(float time) const {
    if (!_isUpdatingMove || HoldPosition()) return PositionCenter();
    float dist = _actualSpeed * time;
    NavigationAgent& self = const_cast<NavigationAgent&>(*this);
    Navigation& navigation = Navigation::Instance();
    if (!_usesPathfindingInternal) return navigation.SamplePosition(PositionCenter() + Direction() * dist, self);
    Vector3 p = PositionCenter();
    for (int32_t i = _navMeshPathCornerIndex; i < _navMeshPathCornerCount; ++i) {
        const Vector3& corner = _navMeshPathCorner[static_cast<std::size_t>(i)];
        const float seg = Horizontal(p, corner);
        if (seg > dist) return navigation.SamplePosition(p + (corner - p) * (dist / seg), self);
        dist -= seg;
        p = corner;
    }
    return navigation.SamplePosition(TargetPosition(), self);
}

void NavigationAgent::DepenetrateCharacter() {
    if (!Navigation::HasInstance()) return;
    // While the service is disabled this returns the position unchanged, so no slide starts.
    const Vector3 target = Navigation::Instance().SamplePosition(PositionCenter(), *this);
    if (SqrHorizontal(PositionCenter(), target) < 0.01f) return;
    engine::Routines::Start(*this, Depenetrate(engine::Ref<NavigationAgent>(this), target));
}

void DeclareEnum(engine::EnumDeclaration<NavigationAgent::SizeType>& e) {
    e.Value("Small", NavigationAgent::SizeType::Small)
        .Value("Medium", NavigationAgent::SizeType::Medium)
        .Value("Large", NavigationAgent::SizeType::Large);
}

void NavigationAgent::DeclareFields(engine::Declaration<NavigationAgent>& d) {
    d.Field("_size", &NavigationAgent::_size)
        .Field("_isFlying", &NavigationAgent::_isFlying)
        .Field("_moveSpeed", &NavigationAgent::_moveSpeed)
        .Field("_turnSpeed", &NavigationAgent::_turnSpeed)
        .Field("_smoothRotationTime", &NavigationAgent::_smoothRotationTime)
        .Field("_carve", &NavigationAgent::_carve);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::NavigationAgent);
