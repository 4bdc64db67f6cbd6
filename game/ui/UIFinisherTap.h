#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"

namespace engine {
class Transform;
class UIImage;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The tap meter of the winning finisher: each first-finger tap adds to it, it drains in real time,
// and its value (not divided by the maximum) decides how far the enemy flies.
class UIFinisherTap : public engine::Component {
public:
    // Meter lost per second of real time: the fight runs in slow motion, the player's taps do not.
    static constexpr float DrainPerSecond = 0.3f;
    static constexpr float ShakeDuration = 0.3f;
    static constexpr float ShakeStrength = 30.0f;
    static constexpr int ShakeVibrations = 30;
    static constexpr float ShakeRandomness = 90.0f;

    float Bonus() const { return _currentMeter; }
    float MaxMeter() const { return _maxMeter; }
    void Clicking();
    // Fills the meter and closes the panel (for scene events).
    void Win();

    void OnEnable() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIFinisherTap>& d);

private:
    void ShowMeter();

    engine::Ref<engine::UIImage> _clickMeter;
    float _maxMeter = 1.0f;
    float _incrementalMeter = 0.1f;
    engine::Ref<engine::Transform> _tapImage;

    float _currentMeter = 0.0f;
    engine::Tween _shake;
};

}  // namespace game
