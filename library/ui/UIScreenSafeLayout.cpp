/*
 * Moves or shrinks a UI element by the screen's safe-area insets. The start routine records the
 * element's offsets and finds the root canvas before it waits out the frame, because ResetRect and
 * the pixel-to-canvas scaling depend on them. SafeMargins then computes the margins without
 * changing anything, and ApplySafeMargins adds them to the current layout rather than setting it.
 */
#include "library/ui/UIScreenSafeLayout.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/RectTransform.h"

namespace library {

void UIScreenSafeLayout::OnStart() { engine::Routines::Start(*this, StartSequence()); }

engine::Routine UIScreenSafeLayout::StartSequence() {
    _rectTransform = engine::RectTransform::Of(Owner());
    if (engine::RectTransform* rect = _rectTransform.Get()) {
        _startOffsetMin = rect->OffsetMin();
        _startOffsetMax = rect->OffsetMax();
    }
    if (engine::Transform* parent = GetTransform().Parent()) {
        // The search begins at the parent, so a canvas on the element itself is not taken. With no
        // canvas found, the margins stay in screen pixels.
        if (auto* canvas = parent->Owner().GetComponentInParent<engine::Canvas>(true))
            _rootCanvasRectTransform = engine::RectTransform::Of(canvas->RootCanvas().Owner());
    }
    co_await engine::Wait::EndOfFrame();
    UpdateRect();
}

engine::Rect UIScreenSafeLayout::SafeMargins() const {
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    const engine::Rect safe = engine::Screen::SafeArea();
    float left = safe.XMin();
    float bottom = safe.YMin();
    float right = safe.XMax() - width;
    float top = safe.YMax() - height;
    // A screen of 1080 by 2400 gives 2.22 and passes, one of 1080 by 1920 gives 1.78 and does not.
    // The width check keeps the division from running on zero.
    if (width > 0 && height / width > ReferenceScreenRatio) {
        if (std::abs(bottom) < 1) bottom = DefaultSafeMargin;
        if (std::abs(top) < 1) top = -DefaultSafeMargin;
    }
    if (const engine::RectTransform* root = _rootCanvasRectTransform.Get(); root != nullptr && height > 0) {
        // A root canvas 1200 units high on a 2400 pixel screen gives 0.5, so the 80 pixel default
        // becomes 40 units.
        const float scale = root->SizeDelta().y / height;
        if (std::abs(scale - 1) > 0.001f) {
            left *= scale;
            bottom *= scale;
            right *= scale;
            top *= scale;
        }
    }
    return engine::Rect::MinMaxRect(left, bottom, right, top);
}

void UIScreenSafeLayout::UpdateRect() { ApplySafeMargins(SafeMargins()); }

void UIScreenSafeLayout::ApplySafeMargins(const engine::Rect& safeMargins) {
    engine::RectTransform* rect = _rectTransform.Get();
    // UpdateRect can be called before the start routine has filled the reference.
    if (rect == nullptr) rect = engine::RectTransform::Of(Owner());
    if (rect == nullptr) return;
    const float bottom = safeMargins.YMin();
    const float top = safeMargins.YMax();
    // Anchors apart in y mean a stretched element: bottom 40 and top -50 make it 90 units shorter.
    if (std::abs(rect->AnchorMin().y - rect->AnchorMax().y) > 0.001f) {
        rect->SetOffsetMin(rect->OffsetMin() + engine::Vector2(0, bottom));
        rect->SetOffsetMax(rect->OffsetMax() + engine::Vector2(0, top));
    } else if (std::abs(rect->AnchorMax().y - 0.5f) < 0.01f) {
        engine::Log::Warning(
            fmt::format("This element is centered, {0} component is useless here and should be removed",
                        "UIScreenSafeLayout"),
            this);
    } else {
        // Here both anchors share one height, so the element is shifted whole; anchored at 1 with
        // top -50, it moves down by 50.
        rect->SetAnchoredPosition(rect->AnchoredPosition() +
                                  engine::Vector2(0, rect->AnchorMax().y > 0.5f ? top : bottom));
    }
}

void UIScreenSafeLayout::ResetRect() {
    engine::RectTransform* rect = _rectTransform.Get();
    // Before the start routine has run there are no recorded offsets to restore.
    if (rect == nullptr) return;
    rect->SetOffsetMin(_startOffsetMin);
    rect->SetOffsetMax(_startOffsetMax);
}

void UIScreenSafeLayout::DebugUpdateRect() {
    ResetRect();
    UpdateRect();
}

void UIScreenSafeLayout::DeclareFields(engine::Declaration<UIScreenSafeLayout>& d) {
    d.Method("UpdateRect", &UIScreenSafeLayout::UpdateRect)
        .Method("ResetRect", &UIScreenSafeLayout::ResetRect)
        .Method("DebugUpdateRect", &UIScreenSafeLayout::DebugUpdateRect);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UIScreenSafeLayout);
