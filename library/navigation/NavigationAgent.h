#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMeshTypes.h"

namespace engine {
class CharacterController;
class NavMeshObstacle;
class Transform;
template <class T>
class Declaration;
template <class T>
class EnumDeclaration;
}  // namespace engine

namespace library {

class NavigationOffMeshLink;

// Moves a character controller over the navigation mesh by itself: each frame it picks the next
// corner of its path (or its target), turns its logical heading toward it at a limited rate,
// slows down while turning, adds a decaying impulse and moves the controller by the sum, then
// turns the visible object smoothly after the heading. With path finding on it asks the service
// for a path every 0.2 s (evaluated centrally, Navigation's frame hook) and tells listeners when
// it stops making progress; it never changes its own movement for that.
//
// The tricky rule: every test of a frame's move uses the position at the start of the frame; the
// controller only moves afterwards, in the position step, by everything the move step gathered.
class NavigationAgent : public engine::Component {
public:
    enum class SizeType : int32_t { Small = 0, Medium = 1, Large = 2 };

    // Units per second, per second: how fast an impulse's speed decays.
    static constexpr float ImpulseLoss = 1;
    // Units per second: at or below this smoothed speed the agent counts as resting.
    static constexpr float CarveSpeedThreshold = 0.0001f;
    static constexpr int32_t MaxCorners = 16;

    using EventHandler = engine::Event<NavigationAgent&>;
    using PathChangedEventHandler = engine::Event<NavigationAgent&, bool>;

    // Raised when IsUnstucking changes, both ways.
    EventHandler Unstucking;
    // Raised after each path evaluation; the service passes true.
    PathChangedEventHandler PathChanged;

    // --- properties
    engine::Vector3 TargetPosition() const;
    bool UsesPathfinding() const { return _usesPathfindingInternal; }
    void SetUsesPathfinding(bool value);
    engine::Vector3 NextMoveCorner() const;
    bool Carve() const { return _carve; }
    void SetCarve(bool value);
    float PathLength() const;
    engine::NavMeshPathStatus PathStatus() const { return _navMeshPath.Status(); }
    int32_t PathCornerCount() const;
    NavigationOffMeshLink* OffMeshLink() const;
    void SetOffMeshLink(NavigationOffMeshLink* link);
    bool UsesUnstucking() const { return _usesUnstucking; }
    void SetUsesUnstucking(bool value);
    bool IsUnstucking() const { return _isUnstucking; }
    bool IsUpdatingMove() const { return _isUpdatingMove; }
    bool IsMoving() const { return _isUpdatingMove && !_holdPositionInternal && !_forceHoldPosition; }
    bool IsTurning() const { return _isUpdatingMove && _isTurningInternal; }
    bool HoldPosition() const { return _holdPositionInternal || _forceHoldPosition; }
    bool ForceHoldPosition() const { return _forceHoldPosition; }
    void SetForceHoldPosition(bool value) { _forceHoldPosition = value; }
    engine::Vector3 Motion() const { return _motion; }
    void SetMotion(const engine::Vector3& motion) { _motion = motion; }
    engine::Vector3 ActualMotion() const { return _actualMotion; }
    float ActualSpeed() const { return _actualSpeed; }
    float MoveSpeed() const { return _moveSpeed; }
    void SetMoveSpeed(float value) { _moveSpeed = value; }
    float TurnSpeed() const { return _turnSpeed; }
    void SetTurnSpeed(float value) { _turnSpeed = value; }
    float SmoothRotationTime() const { return _smoothRotationTime; }
    void SetSmoothRotationTime(float value) { _smoothRotationTime = value; }
    bool IsFlying() const { return _isFlying; }
    void SetIsFlying(bool value) { _isFlying = value; }
    float SlowCost() const { return _slowCost; }
    void SetSlowCost(float value) { _slowCost = value; }
    engine::Vector3 PositionCenter() const;
    void SetPositionCenter(const engine::Vector3& position);
    engine::Vector3 Direction() const { return _rotation * engine::Vector3::Forward(); }
    void SetDirection(const engine::Vector3& direction);
    engine::Quaternion Rotation() const { return _rotation; }
    void SetRotation(const engine::Quaternion& rotation) { _rotation = rotation; }
    SizeType Size() const { return _size; }
    void SetSize(SizeType size);
    engine::Vector3 ImpulseSpeed() const { return _impulseSpeed; }
    std::span<const engine::Vector3> Corners() const {
        return {_navMeshPathCorner.data(), static_cast<std::size_t>(_navMeshPathCornerCount)};
    }
    int32_t CornerIndex() const { return _navMeshPathCornerIndex; }
    engine::NavMeshObstacle* Obstacle() const;
    engine::Transform* MoveTargetTransform() const;

    // --- commands
    void MoveTo(const engine::Vector3& position, bool usesPathfinding);
    void MoveTo(engine::Transform& target, bool usesPathfinding);
    void LookAt(const engine::Vector3& targetPosition, bool autoStop);
    void LookAt(engine::Transform& target, bool autoStop);
    void Stop();
    void WarpTo(const engine::Vector3& targetPosition, const engine::Quaternion& targetRotation);
    void Move(const engine::Vector3& motion) { _motion += motion; }
    void AddImpulse(const engine::Vector3& motion);
    engine::Vector3 GetPredictedPosition(float time) const;
    void DepenetrateCharacter();

    // Called by the service's frame hook for each queued request.
    void EvaluatePathfinding(bool detectedEnemiesCarved);

    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<NavigationAgent>& d);

private:
    void UpdateMove();
    float MoveOneStep(const engine::Vector3& targetPosition, float stepRatio);
    void UpdatePosition();
    void UpdatePathfinding();
    void UpdateRotation();
    void SetActualSpeed(float value);
    void SetIsUnstucking(bool value);
    void PlaceObstacle(bool enabled);
    static float Now();

    // editor-set
    SizeType _size = SizeType::Small;
    bool _isFlying = false;
    float _moveSpeed = 5;           // units per second
    float _turnSpeed = 3600;        // degrees per second
    float _smoothRotationTime = 0;  // seconds
    bool _carve = false;

    engine::Ref<engine::CharacterController> _characterController;
    engine::Ref<engine::Transform> _transform;
    bool _autoStop = false;
    engine::Vector3 _impulseSpeed;
    float _smoothSpeedVelocity = 0;
    bool _warped = false;
    engine::Ref<engine::Transform> _target;
    engine::Ref<engine::Transform> _targetInternal;
    bool _isTurningInternal = false;
    bool _holdPositionInternal = false;
    float _smoothRotationVelocity = 0;
    bool _usesPathfindingInternal = false;
    float _pathfindingUpdateTimeLeft = -std::numeric_limits<float>::infinity();
    engine::Ref<engine::NavMeshObstacle> _navMeshObstacle;
    engine::NavMeshPath _navMeshPath;
    std::array<engine::Vector3, MaxCorners> _navMeshPathCorner{};
    int32_t _navMeshPathCornerCount = 0;
    int32_t _navMeshPathCornerIndex = 1;
    bool _usesUnstucking = false;
    bool _isUnstucking = false;
    engine::Vector3 _stuckPosition;
    engine::Quaternion _stuckRotation = engine::Quaternion::Identity();
    float _stuckTime = 0;
    float _actualSpeed = 0;
    engine::Ref<NavigationOffMeshLink> _offMeshLink;
    bool _isUpdatingMove = false;
    bool _forceHoldPosition = false;
    engine::Vector3 _motion;
    engine::Vector3 _actualMotion;
    engine::Quaternion _rotation = engine::Quaternion::Identity();
    float _slowCost = 1;
};

void DeclareEnum(engine::EnumDeclaration<NavigationAgent::SizeType>& e);

}  // namespace library
