/*
 * Chooses the width or height match of the canvas scaler on the same object from the current
 * screen size. It runs once at creation and again only when called, so a later change of screen
 * size needs another call.
 */
#include "library/ui/UICanvasScalerFix.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/CanvasScaler.h"

namespace library {

void UICanvasScalerFix::Fix() {
    auto* scaler = GetComponent<engine::CanvasScaler>();
    if (scaler == nullptr) return;
    if (scaler->GetScreenMatchMode() != engine::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight) {
        engine::Log::Warning(fmt::format("CanvasScaler doesn't need to have component \"{0}\", remove it.",
                                         "UICanvasScalerFix"),
                             this);
        return;
    }
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    // 0 matches the width and 1 the height. A 1080 by 2400 screen has ratio 2.22 and gets 0; 1080
    // by 1920 has 1.778, just under the threshold, and gets 1. A zero width also gets 1, without
    // dividing.
    scaler->SetMatchWidthOrHeight(width > 0 && height / width > ScreenRatioThreshold ? 0.0f : 1.0f);
}

void UICanvasScalerFix::DeclareFields(engine::Declaration<UICanvasScalerFix>& d) {
    d.Method("Fix", &UICanvasScalerFix::Fix);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::UICanvasScalerFix);
