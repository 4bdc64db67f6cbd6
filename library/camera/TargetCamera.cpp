/*
 * Moves a camera rig after a target, with smoothing, optional bounds and shake. The pivot carries
 * position, pitch and yaw; the arm's local z sets the distance. Every late frame OnLateFrame
 * brings the current position nearer to TargetPosition, and UpdateCameraTransforms writes it with
 * the shake offset to the pivot. A fixed position is followed like an object, through an internal
 * marker transform, so there is one path for both. OnAwake must run before the angle of view is
 * used, because it works out the screen's coefficient.
 */
#include "library/camera/TargetCamera.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Math.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

using engine::Vector3;

namespace {

// Names the rig by its object, so that a message tells which of several rigs is meant.
std::string Described(const TargetCamera& rig) { return "TargetCamera on '" + std::string(rig.Owner().Name()) + "'"; }

}  // namespace

void TargetCamera::DeclareFields(engine::Declaration<TargetCamera>& d) {
    d.Field("_uiCamera", &TargetCamera::_uiCamera)
        .Field("_mainCamera", &TargetCamera::_mainCamera)
        .Field("_reflectionCamera", &TargetCamera::_reflectionCamera)
        .Field("_targetTransform", &TargetCamera::_targetTransform)
        .Field("_positionTransform", &TargetCamera::_positionTransform)
        .Field("_positionSmoothTime", &TargetCamera::_positionSmoothTime);
}

// ---------------------------------------------------------------- the rig's parts

engine::Transform& TargetCamera::Pivot() const {
    // Pivot and Arm throw on an unset reference, so the properties built on them fail with the
    // field's name instead of dereferencing null.
    engine::Transform* t = _targetTransform.Get();
    if (t == nullptr)
        throw engine::InvalidOperationError(Described(*this) + " has no pivot transform (_targetTransform).");
    return *t;
}

engine::Transform& TargetCamera::Arm() const {
    engine::Transform* t = _positionTransform.Get();
    if (t == nullptr)
        throw engine::InvalidOperationError(Described(*this) + " has no arm transform (_positionTransform).");
    return *t;
}

engine::Camera& TargetCamera::RequireCamera(const engine::Ref<engine::Camera>& camera, const char* field) const {
    engine::Camera* c = camera.Get();
    if (c == nullptr) throw engine::InvalidOperationError(Described(*this) + " has no camera in " + field + ".");
    return *c;
}

// ---------------------------------------------------------------- properties

engine::Camera* TargetCamera::UICamera() const { return _uiCamera.Get(); }
engine::Camera* TargetCamera::MainCamera() const { return _mainCamera.Get(); }
engine::Camera* TargetCamera::ReflectionCamera() const { return _reflectionCamera.Get(); }

float TargetCamera::Pitch() const { return Pivot().LocalEulerAngles().x; }

void TargetCamera::SetPitch(float degrees) {
    engine::Transform& pivot = Pivot();
    // The angles are read, changed in one part and written back whole, so yaw and roll survive a
    // new pitch.
    Vector3 e = pivot.LocalEulerAngles();
    e.x = degrees;
    pivot.SetLocalEulerAngles(e);
}

float TargetCamera::Yaw() const { return Pivot().LocalEulerAngles().y; }

void TargetCamera::SetYaw(float degrees) {
    engine::Transform& pivot = Pivot();
    Vector3 e = pivot.LocalEulerAngles();
    e.y = degrees;
    pivot.SetLocalEulerAngles(e);
}

// The arm sits behind the pivot on its local z axis, so a distance of 10 is stored as z = -10;
// hence the sign here and in the setter.
float TargetCamera::Distance() const { return -Arm().LocalPosition().z; }

void TargetCamera::SetDistance(float distance) {
    engine::Transform& arm = Arm();
    Vector3 p = arm.LocalPosition();
    p.z = -distance;
    arm.SetLocalPosition(p);
}

float TargetCamera::TargetHeight() const { return Pivot().LocalPosition().y; }

void TargetCamera::SetTargetHeight(float height) {
    engine::Transform& pivot = Pivot();
    Vector3 p = pivot.LocalPosition();
    p.y = height;
    pivot.SetLocalPosition(p);
}

float TargetCamera::FOV() const {
    // Takes the screen's coefficient out again, so callers get the angle they set: with a
    // coefficient of 1.2, SetFOV(60) gives the cameras 72 and this returns 60.
    return RequireCamera(_mainCamera, "_mainCamera").FieldOfView() / _fovAspectCoefficient;
}

void TargetCamera::SetFOV(float degrees) {
    const float applied = degrees * _fovAspectCoefficient;
    // All three cameras get the same angle, so their pictures stay in line; those not set are
    // passed over.
    for (const engine::Ref<engine::Camera>* camera : {&_reflectionCamera, &_mainCamera, &_uiCamera})
        if (engine::Camera* c = camera->Get()) c->SetFieldOfView(applied);
}

std::shared_ptr<engine::RenderTexture> TargetCamera::ReflectionSurface() const {
    return RequireCamera(_reflectionCamera, "_reflectionCamera").TargetTexture();
}

engine::Color TargetCamera::BackgroundColor() const {
    return RequireCamera(_mainCamera, "_mainCamera").BackgroundColor();
}

void TargetCamera::SetBackgroundColor(const engine::Color& color) {
    RequireCamera(_mainCamera, "_mainCamera").SetBackgroundColor(color);
}

engine::Color TargetCamera::SkyColor() const {
    return RequireCamera(_reflectionCamera, "_reflectionCamera").BackgroundColor();
}

void TargetCamera::SetSkyColor(const engine::Color& color) {
    RequireCamera(_reflectionCamera, "_reflectionCamera").SetBackgroundColor(color);
}

Vector3 TargetCamera::TargetPosition() const {
    const engine::Transform* tracked = _trackedTargetTransform.Get();
    // The fallbacks in order: the followed transform, the marker, and last the place the rig has
    // already reached. Whichever is used is brought inside the bounds.
    if (tracked == nullptr) tracked = _trackedTargetTransformInternal.Get();
    return GetClosestPointInBound(tracked != nullptr ? tracked->Position() : _currentPosition);
}

void TargetCamera::SetTargetPosition(const Vector3& position) { FollowMarkerAt(position); }

void TargetCamera::SetTrackedTargetTransform(engine::Transform* target) {
    if (target != nullptr)
        _trackedTargetTransform = target;
    else
        FollowMarkerAt(TargetPosition());
}

void TargetCamera::FollowMarkerAt(const Vector3& position) {
    if (!_trackedTargetTransformInternal) {
        // Only a rig that never woke up (or lost its children) has no marker; make one so the
        // position is not lost.
        engine::SceneObject& marker = engine::SceneObject::Create("CameraTrackedTarget", &GetTransform());
        _trackedTargetTransformInternal = &marker.GetTransform();
    }
    _trackedTargetTransformInternal->SetPosition(position);
    // Replaces whatever was followed, so setting a position also ends the following of an object.
    _trackedTargetTransform = _trackedTargetTransformInternal;
}

// ---------------------------------------------------------------- operations

Vector3 TargetCamera::GetClosestPointInBound(const Vector3& position) const {
    return _scrollBounds ? _scrollBounds->ClosestPoint(position) : position;
}

void TargetCamera::Shake(float duration, float magnitude, float interval) {
    // Written as a negated comparison so that NaN is refused as well; the interval is a divisor in
    // UpdateCameraTransforms.
    if (!(interval > 0.0f))
        throw engine::ArgumentOutOfRangeError(Described(*this) + ": the shake interval must be positive seconds, not " +
                                              std::to_string(interval) + ".");
    _shakeInterval = interval;
    // A new shake can shorten a running one but not extend it: with 0.5 s left, asking for 2 s
    // keeps 0.5 and asking for 0.2 gives 0.2. When none runs, infinity lets the new duration
    // through unchanged.
    const float running = _shakeTimeLeft > 0.0f ? _shakeTimeLeft : engine::Math::Infinity;
    _shakeTimeLeft = std::min(running, duration);
    // The floor lies just above the 0.099 threshold in UpdateCameraTransforms, so even a magnitude
    // of 0 gives a visible shake.
    _shakeMagnitude = std::max(magnitude, 0.1f);
}

void TargetCamera::Teleport(const Vector3& position) {
    // Goes through the marker, so an object followed until now is let go. Target and current
    // position then agree, and there is no distance left to glide over.
    SetTargetPosition(GetClosestPointInBound(position));
    _currentPosition = TargetPosition();
    UpdateCameraTransforms();
}

void TargetCamera::ForceRecenterPosition() {
    // Jumps to the target like Teleport but keeps following the same object.
    _currentPosition = TargetPosition();
    UpdateCameraTransforms();
}

void TargetCamera::UpdateCameraTransforms() {
    const float step = engine::Time::DeltaTime();
    float magnitude;
    // For the shake's duration the magnitude is constant; after that it falls by 1 per second, so
    // a shake of 0.5 fades out over about 0.4 s instead of stopping dead.
    if (_shakeTimeLeft > 0.0f) {
        _shakeTimeLeft -= step;
        magnitude = _shakeMagnitude;
    } else {
        // Keeps falling below zero; the next Shake sets it again.
        _shakeMagnitude -= step;
        magnitude = _shakeMagnitude;
    }

    Vector3 offset = Vector3::Zero();
    if (magnitude > 0.099f) {
        // Double precision for the clock: a float game time loses the swing's shape after hours.
        const double cycle = std::fmod(2.0 * engine::Time::GameTime() / static_cast<double>(_shakeInterval), 2.0);
        // One interval is a full swing there and back. With 0.2 s the cycle is 0 at time 0, 1 at
        // 0.1 s and 0 again at 0.2 s, so the offset goes from minus half the magnitude to plus
        // half and back, slowing at both ends.
        const float phase =
            engine::Math::SmoothStep(0.0f, 1.0f, engine::Math::PingPong(static_cast<float>(cycle), 1.0f));
        offset = ShakeDirection * (magnitude * (phase - 0.5f));
    }

    // Tests the reference instead of calling Pivot, so a rig without a pivot does not throw every
    // frame.
    if (engine::Transform* pivot = _targetTransform.Get()) pivot->SetLocalPosition(_currentPosition + offset);
}

// ---------------------------------------------------------------- hooks

void TargetCamera::OnAwake() {
    // Created before anything else, so that a rig with no target of its own has something to
    // follow from the start.
    engine::SceneObject& marker = engine::SceneObject::Create("CameraTrackedTarget", &GetTransform());
    marker.GetTransform().SetLocalPosition(Vector3::Zero());
    _trackedTargetTransformInternal = &marker.GetTransform();
    // A target that is already set keeps its place.
    if (!_trackedTargetTransform) _trackedTargetTransform = _trackedTargetTransformInternal;

    // Taller screens than the authored one get a proportionally wider vertical angle, so the
    // track's width stays in view. Measured once: the rig does not follow later size changes.
    const int32_t width = engine::Screen::Width();
    const int32_t height = engine::Screen::Height();
    // Guards the division; without a usable size the coefficient stays as it was. If the reference
    // ratio were 1.5, a 1000 by 1800 screen would have 1.8 and get 1.2, while a wider screen falls
    // below 1 and is held at 1.
    if (width > 0 && height > 0)
        _fovAspectCoefficient =
            std::max(1.0f, (static_cast<float>(height) / static_cast<float>(width)) / ReferenceAspectRatio);

    // Logged rather than thrown, so the rest of the set-up still runs.
    if (!_targetTransform) engine::Log::Error(Described(*this) + " has no pivot transform (_targetTransform).", this);
    if (!_positionTransform) engine::Log::Error(Described(*this) + " has no arm transform (_positionTransform).", this);
    if (engine::Camera* main = _mainCamera.Get())
        SetFOV(main->FieldOfView());
    else
        engine::Log::Error(Described(*this) + " has no main camera (_mainCamera).", this);
}

void TargetCamera::OnEnable() {
    // Enabling starts at rest on the target, so the rig does not glide in from where it was when
    // it was disabled.
    _smoothPositionVelocity = Vector3::Zero();
    _currentPosition = TargetPosition();
}

void TargetCamera::OnLateFrame() {
    // A followed object that went away leaves the rig where it is rather than on a stale marker.
    if (!_trackedTargetTransform) FollowMarkerAt(_currentPosition);

    // An infinite speed or no smoothing time means no smoothing at all. A speed of zero or below
    // matches neither branch and holds the rig where it is.
    if (_normalizedSpeed == engine::Math::Infinity || _positionSmoothTime <= 0.0f) {
        _currentPosition = TargetPosition();
    } else if (_normalizedSpeed > 0.0f) {
        // Speed divides the smoothing time: 0.3 s at speed 2 becomes 0.15 s, so the rig catches up
        // faster. The velocity is carried from frame to frame, which keeps the motion even.
        _currentPosition = Vector3::SmoothDamp(_currentPosition, TargetPosition(), _smoothPositionVelocity,
                                               _positionSmoothTime / _normalizedSpeed, engine::Math::Infinity,
                                               engine::Time::DeltaTime());
    }
    // Runs even when the position is held, so a shake still shows on a rig that stands still.
    UpdateCameraTransforms();
}

}  // namespace library

GR_REGISTER_COMPONENT(library::TargetCamera);
