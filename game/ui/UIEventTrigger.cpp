/*
 * Turns the primary button's press and release anywhere on the screen into scene events, unless
 * the pointer is over an ignored rectangle. OnFrame first picks the event from the input state,
 * then asks Contains whether to drop it. Enabling and disabling the component raise events of
 * their own, with no such test.
 */
#include "game/ui/UIEventTrigger.h"

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"

namespace game::ui {

namespace {

// The main camera is right only for canvases it draws; an overlay canvas has no camera at all,
// and a camera canvas is seen through its own.
engine::Camera* CameraFor(const engine::RectTransform& rect) {
    if (engine::Canvas* canvas = rect.GetComponentInParent<engine::Canvas>()) return canvas->RootCanvas().EventCamera();
    return engine::Camera::Main();
}

}  // namespace

// An empty list or one of dead references gives false, so nothing is ignored.
bool UIEventTrigger::Contains(std::span<const engine::Ref<engine::RectTransform>> rects, engine::Vector2 screenPoint) {
    for (const engine::Ref<engine::RectTransform>& ref : rects) {
        const engine::RectTransform* rect = ref.Get();
        if (rect == nullptr) continue;
        engine::Vector2 local;
        // The local point is read only when the conversion succeeds; a failed one counts as
        // outside that rectangle.
        if (engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screenPoint, CameraFor(*rect),
                                                                             local) &&
            rect->GetRect().Contains(local))
            return true;
    }
    return false;
}

void UIEventTrigger::OnEnable() { _onEnable.Invoke(); }
void UIEventTrigger::OnDisable() { _onDisable.Invoke(); }

void UIEventTrigger::OnFrame() {
    engine::SceneEvent<>* candidate = nullptr;
    // At most one event is raised per frame, and a press takes precedence over a release.
    if (engine::Input::GetMouseButtonDown(0))
        candidate = &_onPointerDown;
    else if (engine::Input::GetMouseButtonUp(0))
        candidate = &_onPointerUp;
    else
        return;
    // Press and release are tested separately, each at the pointer's position in its own frame.
    if (Contains(_ignoredRects, engine::Input::MousePosition())) return;
    candidate->Invoke();
}

void UIEventTrigger::DeclareFields(engine::Declaration<UIEventTrigger>& d) {
    d.Field("_onEnable", &UIEventTrigger::_onEnable)
        .Field("_onDisable", &UIEventTrigger::_onDisable)
        .Field("_ignoredRects", &UIEventTrigger::_ignoredRects)
        .Field("_onPointerDown", &UIEventTrigger::_onPointerDown)
        .Field("_onPointerUp", &UIEventTrigger::_onPointerUp);
}

}  // namespace game::ui

GR_REGISTER_COMPONENT(game::ui::UIEventTrigger);
