#include "game/ui/UIFinisherTap.h"

#include <algorithm>

#include "engine/base/TimeMode.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/math/Ease.h"
#include "engine/math/Vector3.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/widgets/UIImage.h"

namespace game {

void UIFinisherTap::Clicking() {
    _currentMeter = std::min(_currentMeter + _incrementalMeter, _maxMeter);
    engine::Transform* image = _tapImage.Get();
    if (image == nullptr) return;
    // A shake starts from where the image is: one still running would leave the hint off its place
    // for good, so it is finished first (a shake ends exactly on its start).
    _shake.Complete();
    _shake = engine::Tweens::ShakePosition(*image, ShakeDuration, engine::Vector3(ShakeStrength, ShakeStrength, 0.0f),
                                           ShakeVibrations, ShakeRandomness, false, true)
                 .SetEase(engine::Ease::Linear)
                 .SetTimeMode(engine::TimeMode::Real);
}

void UIFinisherTap::Win() {
    if (!IsActiveAndEnabled()) return;
    _currentMeter = _maxMeter;
    ShowMeter();
    Owner().SetActive(false);
}

void UIFinisherTap::OnEnable() { ShowMeter(); }

void UIFinisherTap::OnFrame() {
    // Only the first finger taps, and only as it touches down: holding it adds nothing.
    for (const engine::Touch& touch : engine::Input::Touches())
        if (touch.fingerId == 0 && touch.phase == engine::TouchPhase::Began) Clicking();
    _currentMeter = std::max(0.0f, _currentMeter - engine::Time::UnscaledDeltaTime() * DrainPerSecond);
    ShowMeter();
}

void UIFinisherTap::ShowMeter() {
    if (engine::UIImage* meter = _clickMeter.Get())
        meter->SetFillAmount(_maxMeter > 0.0f ? _currentMeter / _maxMeter : 0.0f);
}

void UIFinisherTap::DeclareFields(engine::Declaration<UIFinisherTap>& d) {
    d.Field("_clickMeter", &UIFinisherTap::_clickMeter)
        .Field("_maxMeter", &UIFinisherTap::_maxMeter)
        .Field("_incrementalMeter", &UIFinisherTap::_incrementalMeter)
        .Field("_tapImage", &UIFinisherTap::_tapImage)
        .Method("Clicking", &UIFinisherTap::Clicking)
        .Method("Win", &UIFinisherTap::Win);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIFinisherTap);
