#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/routine/Routine.h"

namespace engine {
class EventTrigger;
class PointerEventData;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class Game;
class PlayerInput;

// Touch steering: hears the drags and releases of the steering area (an event trigger), decides
// which finger steers and hands that finger's screen position to the player's PlayerInput. Two
// fingers may be down at once: the first one that drags steers until it is lifted; the first drag
// event of a finger only claims it.
class UIPlayerInput : public engine::Component {
public:
    // One finger slot.
    class PointerInput {
    public:
        explicit PointerInput(UIPlayerInput& parent) : _parent(&parent) {}

        UIPlayerInput& Parent() const { return *_parent; }
        // True when this slot took or holds the event's pointer.
        bool OnMoveDrag(const engine::PointerEventData& e);
        void OnMoveUp(const engine::PointerEventData& e);
        void Clear() { _movingPointerId.reset(); }
        const std::optional<int32_t>& MovingPointerId() const { return _movingPointerId; }

    private:
        UIPlayerInput* _parent;
        std::optional<int32_t> _movingPointerId;
    };

    UIPlayerInput();
    ~UIPlayerInput() override;

    // The player's steering receiver; none until the player exists.
    game::PlayerInput* PlayerInput() const;
    // The pointer that steers now, if any.
    const std::optional<int32_t>& ActiveMovingPointerId() const { return _activeMovingPointerId; }

    // The event trigger's callbacks.
    void OnMoveDrag(engine::PointerEventData& data);
    void OnMoveUp(engine::PointerEventData& data);

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<UIPlayerInput>& d);

private:
    engine::Routine StartSequence();
    void SendMoveDirection(const engine::Vector2& position);

    engine::Ref<engine::EventTrigger> _moveJoystickTrigger;  // editor-set
    std::unique_ptr<PointerInput> _pointerInput1;
    std::unique_ptr<PointerInput> _pointerInput2;
    std::optional<int32_t> _activeMovingPointerId;
    engine::Ref<Game> _game;
    engine::Ref<game::PlayerInput> _playerInput;
};

}  // namespace game
