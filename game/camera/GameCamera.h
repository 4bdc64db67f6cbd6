#pragma once

#include <cstdint>
#include <limits>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/tween/Sequence.h"

namespace engine {
class Transform;
template <class T>
class Declaration;
}  // namespace engine

namespace library {
class TargetCamera;
}

namespace game {

// The game's hand on the camera rig. It sits on the rig's object (in the rig's template), makes
// the rig follow the player's character, runs scripted moves (To) and brings the rig back to the
// player (ResetPlayerTracking), and raises the view inside raised-camera zones.
//
// Every move is a sequence of tweens with no ease, clock or callback of its own: callers set them.
class GameCamera : public engine::Component {
public:
    // Pitch inside raised-camera zones, degrees.
    static constexpr float RaisePitch = 60.0f;
    // "Leave this property alone" for the float arguments of To.
    static constexpr float Unchanged = std::numeric_limits<float>::quiet_NaN();

    // The registered instance; with none, the rig is made (from its template) first.
    static GameCamera& Instance();
    static bool HasInstance() { return static_cast<bool>(_instance); }

    // False from the first To until ResetPlayerTracking.
    bool IsTrackingPlayer() const { return !_resetValues.has_value(); }

    // Animates the given properties together over `duration` seconds, each from its value when the
    // move starts; a position moves the rig off the player onto that point. The values from before
    // the first move are kept for ResetPlayerTracking. A negative or non-finite duration is
    // refused (ArgumentOutOfRangeError) and changes nothing.
    engine::Sequence To(float duration, std::optional<engine::Vector3> position = std::nullopt, float pitch = Unchanged,
                        float yaw = Unchanged, float distance = Unchanged, float fov = Unchanged,
                        float smoothTime = Unchanged);
    // Back to the player and to the values from before the first move; nothing when no move was
    // made since the last reset.
    std::optional<engine::Sequence> ResetPlayerTracking(float duration);
    // Tweens the pitch to RaisePitch (high) or to the rig's pitch at creation, over half a second.
    void SetPlayerTrackingHeight(bool high);
    // Raised-camera zones report the player's colliders coming and going here, so that the view
    // stays raised while any zone of the scene holds the player: raised at every entry, lowered
    // when the last one is left. `count` entries are given back at once by a zone that goes away.
    void EnterRaisedArea();
    void LeaveRaisedArea(int32_t count = 1);

    void OnCreate() override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<GameCamera>& d);

private:
    struct ResetValues {
        float pitch;
        float yaw;
        float distance;
        float fov;
        float smoothTime;
        engine::Vector3 offset;  // world position of the rig's root
    };

    library::TargetCamera& Rig() const;
    // The player's character: found at creation, looked up again if it was not there yet.
    engine::Transform* Player();

    static inline engine::Ref<GameCamera> _instance;

    engine::Ref<engine::Transform> _player;
    engine::Ref<library::TargetCamera> _targetCamera;
    float _defaultPitch = 0.0f;
    std::optional<ResetValues> _resetValues;
    // Entries minus exits of the player over all raised-camera zones.
    int32_t _raisedAreaEntries = 0;
};

}  // namespace game
