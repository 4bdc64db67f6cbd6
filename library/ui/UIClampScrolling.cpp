/*
 * Listens to a scroll view's position changes while enabled and sets the position back to an end
 * that the content is moving past. Enabling looks up the scroll view and subscribes, and disabling
 * unsubscribes with the same object and method. The clamp flags are read at each change, so
 * setting them takes effect without enabling again.
 */
#include "library/ui/UIClampScrolling.h"

#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/ScrollRect.h"

namespace library {

void UIClampScrolling::OnEnable() {
    _scrollRect = GetComponent<engine::ScrollRect>();
    engine::ScrollRect* scroll = _scrollRect.Get();
    // With no scroll view, or one that is switched off, there is nothing to listen to, so the
    // component disables itself instead of subscribing.
    if (scroll == nullptr || !scroll->Enabled()) {
        SetEnabled(false);
        return;
    }
    scroll->OnValueChanged.Add(this, &UIClampScrolling::OnScroll);
}

void UIClampScrolling::OnDisable() {
    if (engine::ScrollRect* scroll = _scrollRect.Get())
        scroll->OnValueChanged.Remove(this, &UIClampScrolling::OnScroll);
}

void UIClampScrolling::OnScroll(engine::Vector2) {
    engine::ScrollRect* scroll = _scrollRect.Get();
    if (scroll == nullptr) return;
    const engine::Vector2 v = scroll->Velocity();
    const engine::Vector2 p = scroll->NormalizedPosition();
    if (scroll->Vertical()) {
        // Both position and direction must match: at p.y = 1.05 with v.y = -200 the top clamp sets
        // 1, while a positive v.y is left alone, since the content is already on its way back.
        if (v.y < 0 && p.y >= 1 && Has(Top))
            scroll->SetVerticalNormalizedPosition(1);
        else if (v.y > 0 && p.y <= 0 && Has(Bottom))
            scroll->SetVerticalNormalizedPosition(0);
    }
    if (scroll->Horizontal()) {
        if (v.x > 0 && p.x <= 0 && Has(Left))
            scroll->SetHorizontalNormalizedPosition(0);
        else if (v.x < 0 && p.x >= 1 && Has(Right))
            scroll->SetHorizontalNormalizedPosition(1);
    }
}

void DeclareEnum(engine::EnumDeclaration<UIClampScrolling::Side>& e) {
    // All joins the four side flags: 2 + 4 + 8 + 16 = 30.
    e.Value("None", UIClampScrolling::None)
        .Value("Top", UIClampScrolling::Top)
        .Value("Bottom", UIClampScrolling::Bottom)
        .Value("Left", UIClampScrolling::Left)
        .Value("Right", UIClampScrolling::Right)
        .Value("All", UIClampScrolling::All);
}

void UIClampScrolling::DeclareFields(engine::Declaration<UIClampScrolling>& d) {
    d.Field("_clamp", &UIClampScrolling::_clamp);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UIClampScrolling);
