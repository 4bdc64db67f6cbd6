#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "engine/routine/Task.h"

namespace engine {
class CanvasGroup;
template <class T>
class Declaration;
template <class E>
class EnumDeclaration;
}  // namespace engine

namespace library {

// A popup that shows and hides its content with a short fade and scale and tracks where it stands
// in a four-state cycle. Screens derive from it and react through the four On… hooks; other code
// waits for a state as a sequence or as a task.
//
// The guards look at the content, not at the state: a popup whose content is still active
// (showing, shown or hiding) cannot be shown again, and any of those can be hidden. The
// animations run on real time, so popups move while the game is paused, and the completion of an
// earlier animation is never cancelled by a later call: hiding a popup that is still showing
// passes Showing, Hiding, Shown (the show ends), Hidden (the hide ends).
//
// The content (or an active object below it) must carry a canvas group, and the content must be
// active when the popup's creation hook runs. The popup's own object may start inactive: Show
// activates it.
class UIPopup : public engine::Component {
public:
    enum class DisplayStateType : int32_t { Hidden = 0, Showing = 1, Shown = 2, Hiding = 3 };

    // Seconds, show and hide alike.
    static constexpr float TransitionTime = 0.16666667f;
    static constexpr float ShownAlpha = 1;
    static constexpr float ShownScale = 1;
    static constexpr float HiddenAlpha = 0;
    static constexpr float HiddenScale = 1.1f;

    DisplayStateType DisplayState() const { return _displayState; }
    // Content not active in the hierarchy.
    virtual bool CanShow() const;
    // Content active in the hierarchy.
    virtual bool CanHide() const;

    void Show();
    void Hide();
    void HideInstant();

    // End when the state is reached (at once if it already holds), checking once per frame. A
    // popup destroyed meanwhile ends the sequence with an error and faults the task.
    engine::Routine WaitForShownSequence();
    engine::Task<void> WaitForShownAsync();
    // Hiding or Hidden.
    engine::Routine WaitForHidingSequence();
    engine::Task<void> WaitForHidingAsync();
    engine::Routine WaitForHiddenSequence();

    engine::SceneObject* Content() const { return _content.Get(); }

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<UIPopup>& d);

protected:
    // The state machine: entering a state runs its entry action and hook once; setting the state
    // it is in does nothing.
    void SetDisplayState(DisplayStateType state);

    virtual void OnShowing() {}
    virtual void OnShown() {}
    virtual void OnHiding() {}
    virtual void OnHidden() {}

private:
    engine::CanvasGroup* ContentGroup() const;
    void SetContentLook(float alpha, float scale) const;
    void FitToRootCanvas();
    bool IsHidingOrHidden() const {
        return _displayState == DisplayStateType::Hiding || _displayState == DisplayStateType::Hidden;
    }

    engine::Ref<engine::SceneObject> _content;  // editor-set
    bool _forceFullscreen = false;              // editor-set
    std::array<engine::Vector3, 4> _rootWorldCorners{};
    std::array<engine::Vector3, 4> _thisWorldCorners{};
    DisplayStateType _displayState = DisplayStateType::Hidden;
};

void DeclareEnum(engine::EnumDeclaration<UIPopup::DisplayStateType>& e);

}  // namespace library
