#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/serialization/EnumDescription.h"
#include "engine/ui/events/EventHandlers.h"

namespace engine {

template <class T>
class Declaration;
class RectTransform;

// Content moved inside a viewport by dragging (and the mouse wheel). The normalized position per
// axis runs from 0 (content at its left or bottom end) to 1 (right or top end). Released content
// keeps moving with its velocity, slowing down (inertia); beyond its ends it is either let go
// (unrestricted), pulled back like a rubber band (elastic) or stopped at the end (clamped).
// OnValueChanged runs with the normalized position whenever the content or the view moved.
class ScrollRect final : public Component,
                         public IInitializePotentialDragHandler,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
public:
    enum class MovementType : int32_t { Unrestricted = 0, Elastic = 1, Clamped = 2 };
    friend void DeclareEnum(EnumDeclaration<MovementType>& e) {
        e.Value("Unrestricted", MovementType::Unrestricted)
            .Value("Elastic", MovementType::Elastic)
            .Value("Clamped", MovementType::Clamped);
    }

    Event<Vector2> OnValueChanged;

    RectTransform* Content() const;
    void SetContent(RectTransform* content);
    // None: the scroll view's own rectangle.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport);
    bool Horizontal() const { return _horizontal; }
    void SetHorizontal(bool v) { _horizontal = v; }
    bool Vertical() const { return _vertical; }
    void SetVertical(bool v) { _vertical = v; }
    MovementType GetMovementType() const { return _movementType; }
    void SetMovementType(MovementType t) { _movementType = t; }
    float Elasticity() const { return _elasticity; }
    void SetElasticity(float v) { _elasticity = v; }
    bool Inertia() const { return _inertia; }
    void SetInertia(bool v) { _inertia = v; }
    // The share of its velocity the content keeps after one second.
    float DecelerationRate() const { return _decelerationRate; }
    void SetDecelerationRate(float v) { _decelerationRate = v; }
    float ScrollSensitivity() const { return _scrollSensitivity; }
    void SetScrollSensitivity(float v) { _scrollSensitivity = v; }

    // Canvas units per second.
    Vector2 Velocity() const { return _velocity; }
    void SetVelocity(Vector2 v) { _velocity = v; }
    void StopMovement() { _velocity = Vector2::Zero(); }
    bool IsDragging() const { return _dragging; }

    Vector2 NormalizedPosition();
    void SetNormalizedPosition(Vector2 value);
    float HorizontalNormalizedPosition();
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPositionOnAxis(value, 0); }
    float VerticalNormalizedPosition();
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPositionOnAxis(value, 1); }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;

    void OnEnable() override;
    void OnDisable() override;
    // Movement, inertia and the elastic pull run after the frame's other work.
    void OnLateFrame() override;

    static void DeclareFields(Declaration<ScrollRect>& d);

private:
    struct Box {
        Vector2 min, max;
        Vector2 Size() const { return max - min; }
        Vector2 Center() const { return (min + max) * 0.5f; }
        bool operator==(const Box& o) const { return min == o.min && max == o.max; }
    };
    RectTransform& ViewRect() const;
    void UpdateBounds();
    Box ContentBounds() const;
    // How far the content must move to stay inside its limits after moving by delta.
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 position);
    void SetNormalizedPositionOnAxis(float value, int axis);
    void UpdatePrevData();
    static float RubberDelta(float overStretching, float viewSize);

    Ref<RectTransform> _content;
    Ref<RectTransform> _viewport;
    bool _horizontal = true;
    bool _vertical = true;
    MovementType _movementType = MovementType::Elastic;
    float _elasticity = 0.1f;
    bool _inertia = true;
    float _decelerationRate = 0.135f;
    float _scrollSensitivity = 1.0f;

    Vector2 _velocity;
    bool _dragging = false;
    bool _scrolling = false;
    Vector2 _pointerStartLocalCursor;
    Vector2 _contentStartPosition;
    Box _viewBounds{};
    Box _contentBounds{};
    Box _prevViewBounds{};
    Box _prevContentBounds{};
    Vector2 _prevPosition;
    bool _hasPrev = false;
};

}  // namespace engine
