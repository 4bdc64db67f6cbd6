#pragma once

#include <array>
#include <cstddef>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "library/ui/UIPopup.h"

namespace engine {
class ScrollRect;
class Text;
class Transform;
class UIImage;
template <class T>
class Declaration;
}  // namespace engine

namespace library {
class NumberTransition;
}

// A popup for the UI showcase whose four hooks show where it stands: each names its state in a
// label and lights that state's chip, so the cycle can be read off the screen.
class ShowcasePopup : public library::UIPopup {
public:
    static constexpr std::size_t StateCount = 4;

    static void DeclareFields(engine::Declaration<ShowcasePopup>& d);

protected:
    void OnShowing() override { Mark(DisplayStateType::Showing); }
    void OnShown() override { Mark(DisplayStateType::Shown); }
    void OnHiding() override { Mark(DisplayStateType::Hiding); }
    void OnHidden() override { Mark(DisplayStateType::Hidden); }

private:
    void Mark(DisplayStateType state);

    engine::Ref<engine::Text> _stateText;
    // In the order of the states' values: Hidden, Showing, Shown, Hiding.
    std::array<engine::Ref<engine::UIImage>, StateCount> _chips{};
};

// Drives the UI showcase scene (assets/scenes/UIToolkit.json): the popup goes round its display
// states for ever, the counter heads for a new target every few seconds, the cube behind the
// round mask spins while the toggle is on, and the list is flung up and down on its own.
//
// The tricky rule: the flings stop for good the first time a person drags the list, so a mouse
// in a window always has the list to itself; a headless run, which never drags, keeps showing the
// clamped top end and the elastic bottom end.
class UIShowcase : public engine::Component {
public:
    // Seconds of real time the popup stays shown, then hidden (its own animations are 1/6 s).
    static constexpr float PopupShownSeconds = 1.5f;
    static constexpr float PopupHiddenSeconds = 1.0f;
    // Seconds between the counter's new targets (each count takes one second).
    static constexpr float NumberSeconds = 2.5f;
    // Degrees per second about the cube's tilted axis.
    static constexpr float SpinSpeed = 50.0f;
    // Canvas units per second of a fling, and seconds from one fling to the next.
    static constexpr float FlingSpeed = 4000.0f;
    static constexpr float FlingSeconds = 3.0f;
    // Normalized position inside either end that a fling starts from at the least.
    static constexpr float FlingStart = 0.01f;

    void StartSpin() { _spinning = true; }
    void StopSpin() { _spinning = false; }
    bool Spinning() const { return _spinning; }

    void OnStart() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIShowcase>& d);

private:
    engine::Routine PopupCycle();
    engine::Routine NumberCycle();
    engine::Routine FlingCycle();
    engine::Routine ShowScrollPosition();

    // All editor-set.
    engine::Ref<ShowcasePopup> _popup;
    engine::Ref<library::NumberTransition> _number;
    engine::Ref<engine::Text> _targetText;
    engine::Ref<engine::Transform> _cube;
    engine::Ref<engine::ScrollRect> _scroll;
    engine::Ref<engine::Text> _scrollText;

    bool _spinning = true;
    bool _dragged = false;
    float _spinAngle = 0;
};
