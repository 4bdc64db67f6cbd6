#pragma once

#include <limits>
#include <memory>
#include <optional>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "library/core/Singleton.h"

namespace engine {
class Camera;
class RenderTexture;
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// The camera rig: the game's main, UI and reflection cameras moved as one around a followed point.
// The root carries this component; the pivot (_targetTransform) sits on the smoothed followed
// point and carries pitch and yaw; the arm (_positionTransform) under it sets the distance. The
// pivot's local position is written from world positions, so the root's own world position is a
// fixed offset on top of the followed point (keep the root unrotated and unscaled).
//
// Pitch, yaw, distance and field of view change at once; whoever wants them smooth tweens them.
class TargetCamera : public Singleton<TargetCamera> {
public:
    static constexpr SingletonOptions Options{"TARGET-CAMERA", true};
    // Height-to-width ratio of the screen the scenes' field of view is authored for.
    static constexpr float ReferenceAspectRatio = 16.0f / 9.0f;
    static constexpr float DefaultShakeMagnitude = 0.25f;
    static constexpr float DefaultShakeInterval = 0.15f;

    engine::Camera* UICamera() const;
    engine::Camera* MainCamera() const;
    engine::Camera* ReflectionCamera() const;

    // Local Euler angles of the pivot, read back in [0, 360).
    float Pitch() const;
    void SetPitch(float degrees);
    float Yaw() const;
    void SetYaw(float degrees);
    float Distance() const;
    void SetDistance(float distance);
    // The pivot's local height; the next late frame puts it back on the smoothed position.
    float TargetHeight() const;
    void SetTargetHeight(float height);
    // The authored (reference) field of view; the cameras get it times the screen's coefficient.
    float FOV() const;
    void SetFOV(float degrees);
    std::shared_ptr<engine::RenderTexture> ReflectionSurface() const;

    // When set, the followed point is kept inside the box.
    const std::optional<engine::Bounds>& ScrollBounds() const { return _scrollBounds; }
    void SetScrollBounds(const std::optional<engine::Bounds>& bounds) { _scrollBounds = bounds; }
    // The smoothed pivot position, without shake.
    engine::Vector3 CurrentPosition() const { return _currentPosition; }
    void SetCurrentPosition(const engine::Vector3& position) { _currentPosition = position; }

    engine::Color BackgroundColor() const;
    void SetBackgroundColor(const engine::Color& color);
    engine::Color SkyColor() const;
    void SetSkyColor(const engine::Color& color);

    // The followed point, kept inside the bounds. Writing it moves the rig's own marker there (not
    // clamped) and follows the marker.
    engine::Vector3 TargetPosition() const;
    void SetTargetPosition(const engine::Vector3& position);
    // The followed transform. Writing null leaves the rig where it is: the marker takes the
    // current target position and is followed instead.
    engine::Transform* TrackedTargetTransform() const { return _trackedTargetTransform.Get(); }
    void SetTrackedTargetTransform(engine::Transform* target);
    engine::Transform* PositionTransform() const { return _positionTransform.Get(); }
    float PositionSmoothTime() const { return _positionSmoothTime; }
    void SetPositionSmoothTime(float seconds) { _positionSmoothTime = seconds; }
    // Divides the smoothing time: +infinity snaps to the target, 0 or less (or NaN) holds still.
    float NormalizedSpeed() const { return _normalizedSpeed; }
    void SetNormalizedSpeed(float speed) { _normalizedSpeed = speed; }

    // A vertical swing of ±magnitude/2 with a period of `interval` seconds. A new shake may cut a
    // running one short but never lengthens it; after its time the magnitude fades by 1 a second.
    // An interval that is not positive is refused (ArgumentOutOfRangeError).
    void Shake(float duration, float magnitude, float interval);
    void Teleport(const engine::Vector3& position);
    void ForceRecenterPosition();
    engine::Vector3 GetClosestPointInBound(const engine::Vector3& position) const;
    // Advances the shake by one frame step and places the pivot.
    void UpdateCameraTransforms();

    void OnAwake() override;
    void OnEnable() override;
    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<TargetCamera>& d);

private:
    static constexpr engine::Vector3 ShakeDirection{0.0f, 1.0f, 0.0f};

    engine::Transform& Pivot() const;
    engine::Transform& Arm() const;
    engine::Camera& RequireCamera(const engine::Ref<engine::Camera>& camera, const char* field) const;
    void FollowMarkerAt(const engine::Vector3& position);

    // editor-set
    engine::Ref<engine::Camera> _uiCamera;
    engine::Ref<engine::Camera> _mainCamera;
    engine::Ref<engine::Camera> _reflectionCamera;
    engine::Ref<engine::Transform> _targetTransform;
    engine::Ref<engine::Transform> _positionTransform;
    float _positionSmoothTime = 0.1f;

    engine::Ref<engine::Transform> _trackedTargetTransform;
    engine::Ref<engine::Transform> _trackedTargetTransformInternal;
    engine::Vector3 _smoothPositionVelocity;
    float _fovAspectCoefficient = 1.0f;
    float _shakeTimeLeft = -std::numeric_limits<float>::infinity();
    float _shakeMagnitude = DefaultShakeMagnitude;
    float _shakeInterval = DefaultShakeInterval;
    std::optional<engine::Bounds> _scrollBounds;
    engine::Vector3 _currentPosition;
    float _normalizedSpeed = 1.0f;
};

}  // namespace library
