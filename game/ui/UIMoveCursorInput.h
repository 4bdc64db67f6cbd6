#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class EventTrigger;
class PointerEventData;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class UIMoveCursor;

// Feeds the optional joystick from an area's event trigger, since trigger entries are made in
// code: a press spawns the joystick under the finger, that finger's drags move the cursor, its
// release puts everything back. Other fingers are ignored while one holds the joystick.
class UIMoveCursorInput : public engine::Component {
public:
    // The last direction the cursor reported (length at most 1); zero while no finger holds it.
    engine::Vector2 Direction() const { return _direction; }

    void OnPointerDown(engine::PointerEventData& data);
    void OnDrag(engine::PointerEventData& data);
    void OnPointerUp(engine::PointerEventData& data);

    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<UIMoveCursorInput>& d);

private:
    engine::Ref<engine::EventTrigger> _eventTrigger;  // editor-set
    engine::Ref<UIMoveCursor> _moveCursor;            // editor-set
    std::optional<int32_t> _pointerId;
    engine::Vector2 _direction;
    bool _listening = false;
};

}  // namespace game
