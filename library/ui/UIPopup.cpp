/*
 * Drives a popup's content through its display states. Show and Hide each check their guard, build
 * a tween sequence and enter the state in between at once; the sequence's completion enters the
 * final state. Every state change goes through SetDisplayState, which also deactivates hidden
 * content, does the optional fullscreen fit and calls the hooks. The waits start nothing
 * themselves: they only poll the state.
 */
#include "library/ui/UIPopup.h"

#include "engine/base/Errors.h"
#include "engine/base/TimeMode.h"
#include "engine/core/Transform.h"
#include "engine/routine/Tasks.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "library/ui/RootCanvasFit.h"

namespace library {

namespace {

[[noreturn]] void PopupGone() {
    throw engine::InvalidOperationError("The popup was destroyed while it was waited for.");
}

}  // namespace

bool UIPopup::CanShow() const {
    const engine::SceneObject* content = _content.Get();
    return content != nullptr && !content->ActiveInHierarchy();
}

bool UIPopup::CanHide() const {
    const engine::SceneObject* content = _content.Get();
    return content != nullptr && content->ActiveInHierarchy();
}

engine::CanvasGroup* UIPopup::ContentGroup() const {
    // Inactive objects are not searched, so the group is found only while the content is active.
    // Callers must therefore activate the content first, or finish with the group before
    // deactivating it.
    engine::SceneObject* content = _content.Get();
    return content != nullptr ? content->GetComponentInChildren<engine::CanvasGroup>(false) : nullptr;
}

void UIPopup::SetContentLook(float alpha, float scale) const {
    if (engine::CanvasGroup* group = ContentGroup()) group->SetAlpha(alpha);
    if (engine::SceneObject* content = _content.Get())
        content->GetTransform().SetLocalScale(engine::Vector3::One() * scale);
}

void UIPopup::OnCreate() { SetContentLook(HiddenAlpha, HiddenScale); }

void UIPopup::SetDisplayState(DisplayStateType state) {
    // Dropping a repeated state keeps the hooks from running twice: after HideInstant, the hide
    // animation that is still running completes with Hidden again, and OnHidden is not called a
    // second time. The new state is stored before the hooks, so they already read it.
    if (state == _displayState) return;
    _displayState = state;
    switch (state) {
        case DisplayStateType::Hidden:
            if (engine::SceneObject* content = _content.Get()) content->SetActive(false);
            OnHidden();
            break;
        case DisplayStateType::Showing:
            // The fit comes before the hook, so OnShowing sees the rect at its final offsets.
            if (_forceFullscreen) FitToRootCanvas();
            OnShowing();
            break;
        case DisplayStateType::Shown: OnShown(); break;
        case DisplayStateType::Hiding: OnHiding(); break;
    }
}

void UIPopup::Show() {
    if (!CanShow()) return;
    // The content must be active before the popup's own object is, because the creation hook sets
    // the alpha through a group it can find only in active content.
    _content->SetActive(true);
    // Activating the popup's own object runs its creation hook first time round, which sets the
    // hidden look the animation starts from.
    if (!Owner().ActiveSelf()) Owner().SetActive(true);
    engine::CanvasGroup* group = ContentGroup();
    engine::Transform& content = _content->GetTransform();
    engine::Sequence sequence = engine::Tweens::NewSequence();
    // Fade and scale both start at time 0 and run side by side. The completion belongs to the
    // sequence, so content without a canvas group still scales and still reaches Shown.
    if (group != nullptr) sequence.Insert(0, engine::Tweens::Fade(*group, ShownAlpha, TransitionTime));
    sequence.Insert(0, engine::Tweens::Scale(content, ShownScale, TransitionTime))
        .SetTimeMode(engine::TimeMode::Real)
        .SetTarget(*this)
        .OnComplete([this] { SetDisplayState(DisplayStateType::Shown); });
    SetDisplayState(DisplayStateType::Showing);
}

void UIPopup::Hide() {
    // With the base guard, a second call during Hiding passes and starts another sequence, but the
    // state does not change, so OnHiding is not repeated.
    if (!CanHide()) return;
    engine::CanvasGroup* group = ContentGroup();
    engine::Transform& content = _content->GetTransform();
    engine::Sequence sequence = engine::Tweens::NewSequence();
    if (group != nullptr) sequence.Insert(0, engine::Tweens::Fade(*group, HiddenAlpha, TransitionTime));
    sequence.Insert(0, engine::Tweens::Scale(content, HiddenScale, TransitionTime))
        .SetTimeMode(engine::TimeMode::Real)
        .SetTarget(*this)
        .OnComplete([this] { SetDisplayState(DisplayStateType::Hidden); });
    SetDisplayState(DisplayStateType::Hiding);
}

void UIPopup::HideInstant() {
    if (!CanHide()) return;
    // Going through Hide makes OnHiding run before OnHidden here too. The hidden look is set
    // before the Hidden state, since that state deactivates the content and the group could no
    // longer be found.
    Hide();
    SetContentLook(HiddenAlpha, HiddenScale);
    SetDisplayState(DisplayStateType::Hidden);
}

// The call inside needs its namespace: the plain name would find this member, which hides the free
// function.
void UIPopup::FitToRootCanvas() {
    // Measured at unit scale, so a popup that is still scaled up by its animation fits all the same.
    library::FitToRootCanvas(*this, _rootWorldCorners, _thisWorldCorners, true);
}

engine::Routine UIPopup::WaitForShownSequence() {
    // The popup can be destroyed between two frames, which leaves the plain this pointer dangling.
    // After each wait only this local reference is used, and it is tested before the state is
    // read.
    const engine::Ref<UIPopup> self(this);
    for (;;) {
        if (!self) PopupGone();
        if (self->_displayState == DisplayStateType::Shown) co_return;
        co_await engine::Wait::NextFrame();
    }
}

engine::Routine UIPopup::WaitForHidingSequence() {
    const engine::Ref<UIPopup> self(this);
    for (;;) {
        if (!self) PopupGone();
        // Hidden counts as well because the state is polled once a frame: HideInstant passes
        // through Hiding within a single call, and a wait for Hiding alone would miss it.
        if (self->IsHidingOrHidden()) co_return;
        co_await engine::Wait::NextFrame();
    }
}

// A popup starts out Hidden, so a wait begun before the first Show ends at once.
engine::Routine UIPopup::WaitForHiddenSequence() {
    const engine::Ref<UIPopup> self(this);
    for (;;) {
        if (!self) PopupGone();
        if (self->_displayState == DisplayStateType::Hidden) co_return;
        co_await engine::Wait::NextFrame();
    }
}

engine::Task<void> UIPopup::WaitForShownAsync() {
    const engine::Ref<UIPopup> self(this);
    for (;;) {
        if (!self) PopupGone();
        // Same polling as the sequence form, but yielding as a task, so the error for a destroyed
        // popup reaches whoever awaits it.
        if (self->_displayState == DisplayStateType::Shown) co_return;
        co_await engine::Tasks::Yield();
    }
}

engine::Task<void> UIPopup::WaitForHidingAsync() {
    const engine::Ref<UIPopup> self(this);
    for (;;) {
        if (!self) PopupGone();
        if (self->IsHidingOrHidden()) co_return;
        co_await engine::Tasks::Yield();
    }
}

void DeclareEnum(engine::EnumDeclaration<UIPopup::DisplayStateType>& e) {
    e.Value("Hidden", UIPopup::DisplayStateType::Hidden)
        .Value("Showing", UIPopup::DisplayStateType::Showing)
        .Value("Shown", UIPopup::DisplayStateType::Shown)
        .Value("Hiding", UIPopup::DisplayStateType::Hiding);
}

void UIPopup::DeclareFields(engine::Declaration<UIPopup>& d) {
    // Only the editor-set fields are declared, so the display state is not among them and starts
    // as Hidden.
    d.Field("_content", &UIPopup::_content)
        .Field("_forceFullscreen", &UIPopup::_forceFullscreen)
        .Method("Show", &UIPopup::Show)
        .Method("Hide", &UIPopup::Hide)
        .Method("HideInstant", &UIPopup::HideInstant);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UIPopup);
