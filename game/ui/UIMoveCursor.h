#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class CanvasGroup;
class PointerEventData;
class RectTransform;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// An optional on-screen joystick: its own rectangle is the zone, which shows up where the finger
// lands, and a cursor knob follows the finger within a quarter of its parent's size. It only
// draws and reports a direction of length at most 1; it steers nothing by itself.
// UIMoveCursorInput feeds it the pointer events of an area.
class UIMoveCursor : public engine::Component {
public:
    static constexpr float MaxMagnitude = 0.5f;

    // Above 0: shown dimmed.
    int32_t IsDisabled() const { return _isDisabled; }
    void SetIsDisabled(int32_t value);
    // Above 0: invisible.
    int32_t IsHidden() const { return _isHidden; }
    void SetIsHidden(int32_t value);

    // Places the zone under the pointer, shows it and centres the cursor.
    void SpawnJoystick(const engine::PointerEventData& data);
    // Moves the cursor towards the pointer; the direction it stands for.
    engine::Vector2 UpdateCursorPosition(const engine::PointerEventData& data);
    // The cursor at a local point of its parent (relative to the pivot); the direction, at most 1 long.
    engine::Vector2 SetDirection(engine::Vector2 position);
    // The zone at a local point of its parent (relative to the pivot), kept inside the parent.
    void SetPosition(engine::Vector2 position);
    // Zone and cursor back to where they rest.
    void Release();

    void OnCreate() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UIMoveCursor>& d);

private:
    void SetUp();
    void UpdateAlpha();

    engine::Ref<engine::RectTransform> _joystickCursor;  // editor-set
    int32_t _isDisabled = 0;
    int32_t _isHidden = 0;
    engine::Ref<engine::RectTransform> _joystickZone;
    engine::Ref<engine::RectTransform> _joystickZoneSpawn;
    engine::Ref<engine::RectTransform> _joystickCursorSpawn;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    engine::Vector2 _defaultArchorMin;
    engine::Vector2 _defaultArchorMax;
    bool _setUpDone = false;
};

}  // namespace game
