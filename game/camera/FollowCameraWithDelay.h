#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Trails the player's sideways position with a lag: whenever its x is 0.01 or more off the aiming
// point of the runner's current skin it starts a fresh linear tween of its local x there over
// _followSpeed seconds, replacing the one before. Repeated every late frame while the gap lasts,
// the tweens add up to a smooth follow that lags by about _followSpeed.
class FollowCameraWithDelay : public engine::Component {
public:
    // Only x is used.
    static inline const engine::Vector3 Offset{0, 1, -10};
    // Scene units: closer than this it does not move.
    static constexpr float Threshold = 0.01f;

    void OnLateFrame() override;

    static void DeclareFields(engine::Declaration<FollowCameraWithDelay>& d);

private:
    float _followSpeed = 0.2f;  // editor-set: seconds of each follow tween
};

}  // namespace game
