#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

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
    float Bonus() const { return _currentMeter; }
    void Clicking();
    // Fills the meter and closes the panel (for scene events).
    void Win();

    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIFinisherTap>& d);

private:
    engine::Ref<engine::UIImage> _clickMeter;
    float _maxMeter = 1.0f;
    float _incrementalMeter = 0.1f;
    engine::Ref<engine::Transform> _tapImage;

    float _currentMeter = 0.0f;
};

}  // namespace game
