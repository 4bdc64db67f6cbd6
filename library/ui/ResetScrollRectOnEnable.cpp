/*
 * Remembers a scroll view's first position and restores it on later enables, through one routine
 * started at each enable. The optional position decides which half of the routine does the work:
 * while it is empty the routine records, and once filled it is only read.
 */
#include "library/ui/ResetScrollRectOnEnable.h"

#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/ScrollRect.h"

namespace library {

void ResetScrollRectOnEnable::OnCreate() { _scrollRect = GetComponent<engine::ScrollRect>(); }

void ResetScrollRectOnEnable::OnEnable() { engine::Routines::Start(*this, ResetScrollPosition()); }

engine::Routine ResetScrollRectOnEnable::ResetScrollPosition() {
    if (_defaultScrollPosition) {
        if (engine::ScrollRect* scroll = _scrollRect.Get()) scroll->SetNormalizedPosition(*_defaultScrollPosition);
    }
    // Reading waits for the end of the frame because the layout may not have placed the content
    // yet when the component is enabled.
    co_await engine::Wait::EndOfFrame();
    if (!_defaultScrollPosition) {
        if (engine::ScrollRect* scroll = _scrollRect.Get()) _defaultScrollPosition = scroll->NormalizedPosition();
    }
}

void ResetScrollRectOnEnable::DeclareFields(engine::Declaration<ResetScrollRectOnEnable>&) {}

}  // namespace library

GR_REGISTER_COMPONENT(library::ResetScrollRectOnEnable);
