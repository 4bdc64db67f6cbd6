#include "app/UIShowcase.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/text/NumberText.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/UIImage.h"
#include "library/ui/NumberTransition.h"

namespace {

constexpr const char* StateNames[ShowcasePopup::StateCount] = {"Hidden", "Showing", "Shown", "Hiding"};
const engine::Color ChipLit(0.96f, 0.72f, 0.24f, 1);
const engine::Color ChipDim(0.17f, 0.21f, 0.33f, 1);
// The counter's targets in turn: up, down, far up, back to small.
constexpr float Targets[] = {1250, 48000, 7500, 1000000, 320};

}  // namespace

void ShowcasePopup::Mark(DisplayStateType state) {
    const auto index = static_cast<std::size_t>(state);
    if (engine::Text* text = _stateText.Get()) text->SetText(fmt::format("state: {}", StateNames[index]));
    for (std::size_t i = 0; i < StateCount; ++i)
        if (engine::UIImage* chip = _chips[i].Get()) chip->SetColor(i == index ? ChipLit : ChipDim);
}

void ShowcasePopup::DeclareFields(engine::Declaration<ShowcasePopup>& d) {
    d.Base<library::UIPopup>().Field("_stateText", &ShowcasePopup::_stateText).Field("_chips", &ShowcasePopup::_chips);
}

GR_REGISTER_COMPONENT(ShowcasePopup);

void UIShowcase::OnStart() {
    engine::Routines::Start(*this, PopupCycle());
    engine::Routines::Start(*this, NumberCycle());
    engine::Routines::Start(*this, FlingCycle());
    engine::Routines::Start(*this, ShowScrollPosition());
}

void UIShowcase::OnFrame() {
    if (engine::ScrollRect* scroll = _scroll.Get(); scroll != nullptr && scroll->IsDragging()) _dragged = true;
    if (engine::Transform* cube = _cube.Get(); cube != nullptr && _spinning) {
        _spinAngle += SpinSpeed * engine::Time::DeltaTime();
        if (_spinAngle >= 360) _spinAngle -= 360;
        // Tilted so that three faces show and the corners sweep across the mask's rim.
        cube->SetLocalRotation(
            engine::Quaternion::AngleAxis(_spinAngle, engine::Vector3(0.25f, 1, 0.15f).Normalized()) *
            engine::Quaternion::Euler(30, 0, 35));
    }
}

engine::Routine UIShowcase::PopupCycle() {
    // The popup's content starts active (its creation hook needs it so) and is put away at once.
    if (ShowcasePopup* popup = _popup.Get()) popup->HideInstant();
    for (;;) {
        co_await engine::Wait::RealSeconds(PopupHiddenSeconds);
        ShowcasePopup* popup = _popup.Get();
        if (popup == nullptr) co_return;
        popup->Show();
        co_await popup->WaitForShownSequence();
        co_await engine::Wait::RealSeconds(PopupShownSeconds);
        if ((popup = _popup.Get()) == nullptr) co_return;
        popup->Hide();
        co_await popup->WaitForHiddenSequence();
    }
}

engine::Routine UIShowcase::NumberCycle() {
    for (std::size_t i = 0;; i = (i + 1) % std::size(Targets)) {
        library::NumberTransition* number = _number.Get();
        if (number == nullptr) co_return;
        number->Change(Targets[i]);
        if (engine::Text* text = _targetText.Get())
            text->SetText("counting to " + engine::NumberText::Grouped(Targets[i], 0));
        co_await engine::Wait::Seconds(NumberSeconds);
    }
}

engine::Routine UIShowcase::ShowScrollPosition() {
    for (;;) {
        // Read once the frame is over: a drag moves the list before the clamp puts it back, late.
        co_await engine::Wait::EndOfFrame();
        engine::ScrollRect* scroll = _scroll.Get();
        engine::Text* text = _scrollText.Get();
        if (scroll == nullptr || text == nullptr) co_return;
        // Rounded first, so that a hair below the bottom end does not read "-0.00".
        const float shown = std::round(scroll->VerticalNormalizedPosition() * 100) / 100 + 0.0f;
        text->SetText(fmt::format("position {:.2f}", shown));
    }
}

engine::Routine UIShowcase::FlingCycle() {
    // Towards the bottom end first (content moving up), which is left elastic; then back up to the
    // clamped top.
    for (float speed = FlingSpeed; !_dragged; speed = -speed) {
        co_await engine::Wait::Seconds(FlingSeconds);
        engine::ScrollRect* scroll = _scroll.Get();
        if (scroll == nullptr || _dragged) co_return;
        // From a hair inside the ends: the elastic pull, still easing the last bounce in by less
        // than the scroll view bothers to move, would otherwise take the new speed and spend it.
        scroll->SetVerticalNormalizedPosition(
            std::clamp(scroll->VerticalNormalizedPosition(), FlingStart, 1 - FlingStart));
        scroll->SetVelocity(engine::Vector2(0, speed));
    }
}

void UIShowcase::DeclareFields(engine::Declaration<UIShowcase>& d) {
    d.Field("_popup", &UIShowcase::_popup)
        .Field("_number", &UIShowcase::_number)
        .Field("_targetText", &UIShowcase::_targetText)
        .Field("_cube", &UIShowcase::_cube)
        .Field("_scroll", &UIShowcase::_scroll)
        .Field("_scrollText", &UIShowcase::_scrollText)
        .Field("_spinning", &UIShowcase::_spinning)
        .Method("StartSpin", &UIShowcase::StartSpin)
        .Method("StopSpin", &UIShowcase::StopSpin);
}

GR_REGISTER_COMPONENT(UIShowcase);
