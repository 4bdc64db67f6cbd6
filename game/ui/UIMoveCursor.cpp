/*
 * Turns pointer positions into anchors for two rectangles, the joystick zone inside its parent and
 * the knob inside its own. A screen point becomes a local point of the parent, then a share of the
 * parent's size, and that share becomes the anchor. SetUp finds the rectangles and records where
 * the zone rests, so it has to run before anything moves the zone; the pointer methods call it
 * themselves for that reason. Release puts the resting anchors back.
 */
#include "game/ui/UIMoveCursor.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/events/PointerEventData.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"

namespace game {

using engine::RectTransform;
using engine::Vector2;

namespace {

// p / size along one axis; a parent without size has no room to place anything off its pivot.
float Share(float p, float size) { return size > 0.0f ? p / size : 0.0f; }

}  // namespace

void UIMoveCursor::OnCreate() {
    _canvasGroup = GetComponent<engine::CanvasGroup>();
    // The joystick fades through its own canvas group: it needs one.
    if (!_canvasGroup) _canvasGroup = &Owner().AddComponent<engine::CanvasGroup>();
    SetUp();
}

void UIMoveCursor::SetUp() {
    // Once: a zone without a parent rectangle would otherwise complain at every press.
    if (_joystickZoneSpawn || _setUpDone) return;
    // Set before the checks below, so a failed attempt counts as done too.
    _setUpDone = true;
    _joystickZone = RectTransform::Of(Owner());
    if (!_joystickZone) {
        engine::Log::Error("UIMoveCursor needs a RectTransform on its object: its own rectangle is the joystick zone.",
                           this);
        return;
    }
    RectTransform* zone = _joystickZone.Get();
    _joystickZoneSpawn = zone->Parent() != nullptr ? RectTransform::Of(*zone->Parent()) : nullptr;
    if (!_joystickZoneSpawn)
        engine::Log::Error("UIMoveCursor: the joystick zone '" + std::string(Owner().Name()) +
                               "' has no rectangle as its parent, so it has nowhere to appear.",
                           this);
    if (RectTransform* cursor = _joystickCursor.Get())
        _joystickCursorSpawn = cursor->Parent() != nullptr ? RectTransform::Of(*cursor->Parent()) : nullptr;
    else
        engine::Log::Error("UIMoveCursor has no _joystickCursor: set the cursor knob's rectangle.", this);
    // Read while the zone still rests in place: SpawnJoystick overwrites these anchors, and
    // Release has no other record of them. They are stored even when the zone has no parent
    // rectangle.
    _defaultArchorMin = zone->AnchorMin();
    _defaultArchorMax = zone->AnchorMax();
}

void UIMoveCursor::SetIsDisabled(int32_t value) {
    _isDisabled = value;
    UpdateAlpha();
}

void UIMoveCursor::SetIsHidden(int32_t value) {
    _isHidden = value;
    UpdateAlpha();
}

void UIMoveCursor::UpdateAlpha() {
    engine::CanvasGroup* group = _canvasGroup.Get();
    // The setters can be called before OnCreate has filled _canvasGroup, so the group is looked up
    // here as well.
    if (group == nullptr) group = GetComponent<engine::CanvasGroup>();
    if (group == nullptr) return;
    // Hidden wins over disabled: with both at 1 the alpha is 0, with only _isDisabled at 1 it is
    // 0.5. Zero and negative values count as off.
    group->SetAlpha(_isHidden > 0 ? 0.0f : _isDisabled > 0 ? 0.5f : 1.0f);
}

void UIMoveCursor::SpawnJoystick(const engine::PointerEventData& data) {
    SetUp();
    RectTransform* spawn = _joystickZoneSpawn.Get();
    if (spawn == nullptr) return;
    Vector2 local;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*spawn, data.Position(), data.PressEventCamera(),
                                                                     local);
    SetPosition(local);
    Owner().SetActive(true);
    // A zero vector gives the anchor (0.5, 0.5), so a new press starts with the knob centred,
    // wherever the last drag left it.
    SetDirection(Vector2::Zero());
}

Vector2 UIMoveCursor::UpdateCursorPosition(const engine::PointerEventData& data) {
    SetUp();
    RectTransform* spawn = _joystickCursorSpawn.Get();
    if (spawn == nullptr) return Vector2::Zero();
    Vector2 local;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*spawn, data.Position(), data.PressEventCamera(),
                                                                     local);
    return SetDirection(local);
}

void UIMoveCursor::SetPosition(Vector2 position) {
    RectTransform* spawn = _joystickZoneSpawn.Get();
    RectTransform* zone = _joystickZone.Get();
    if (spawn == nullptr || zone == nullptr) return;
    const engine::Rect rect = spawn->GetRect();
    const Vector2 pivot = spawn->Pivot();
    // The local point is measured from the pivot, so adding the pivot gives the share from the
    // parent's lower corner. With a width of 800 and a pivot of 0.5, x = 200 gives 0.25 + 0.5 =
    // 0.75, while x = 600 gives 1.25 and is clamped to 1.
    const Vector2 anchor(engine::Math::Clamp01(Share(position.x, rect.width) + pivot.x),
                         engine::Math::Clamp01(Share(position.y, rect.height) + pivot.y));
    zone->SetAnchorMax(anchor);
    zone->SetAnchorMin(anchor);
}

Vector2 UIMoveCursor::SetDirection(Vector2 position) {
    RectTransform* spawn = _joystickCursorSpawn.Get();
    RectTransform* cursor = _joystickCursor.Get();
    if (spawn == nullptr || cursor == nullptr) return Vector2::Zero();
    const engine::Rect rect = spawn->GetRect();
    // Doubling makes half the parent's size count as 1. The clamp to MaxMagnitude then stops the
    // knob at a quarter of that size from the centre, in every direction alike.
    Vector2 v(2.0f * Share(position.x, rect.width), 2.0f * Share(position.y, rect.height));
    v = Vector2::ClampMagnitude(v, MaxMagnitude);
    const Vector2 anchor(v.x * 0.5f + 0.5f, v.y * 0.5f + 0.5f);
    cursor->SetAnchorMax(anchor);
    cursor->SetAnchorMin(anchor);
    // Doubled again so that a knob at its limit reports length 1. In a parent 200 wide, x = 30
    // gives v.x = 0.3, an anchor of 0.65 and a result of 0.6; x = 80 gives 0.8, cut to 0.5, an
    // anchor of 0.75 and a result of 1.
    return v * 2.0f;
}

void UIMoveCursor::Release() {
    if (RectTransform* zone = _joystickZone.Get()) {
        zone->SetAnchorMin(_defaultArchorMin);
        zone->SetAnchorMax(_defaultArchorMax);
    }
    if (RectTransform* cursor = _joystickCursor.Get()) {
        cursor->SetAnchorMax({0.5f, 0.5f});
        cursor->SetAnchorMin({0.5f, 0.5f});
    }
}

// Switching the object off in the middle of a drag would otherwise leave the zone and knob
// displaced when it comes back.
void UIMoveCursor::OnDisable() { Release(); }

void UIMoveCursor::DeclareFields(engine::Declaration<UIMoveCursor>& d) {
    d.Field("_joystickCursor", &UIMoveCursor::_joystickCursor)
        .Method("SetIsDisabled", &UIMoveCursor::SetIsDisabled)
        .Method("SetIsHidden", &UIMoveCursor::SetIsHidden)
        .Method("Release", &UIMoveCursor::Release);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIMoveCursor);
