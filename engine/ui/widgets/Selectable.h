#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/serialization/EnumDescription.h"
#include "engine/ui/events/EventHandlers.h"

namespace engine {

template <class T>
class Declaration;
class Graphic;

// The colours a selectable tints its target graphic with, by state.
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.9607843f, 0.9607843f, 0.9607843f, 1.0f};
    Color pressedColor{0.7843137f, 0.7843137f, 0.7843137f, 1.0f};
    Color disabledColor{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float colorMultiplier = 1.0f;
    // Seconds of real time for a change of tint.
    float fadeDuration = 0.1f;
};
void DeclareFields(Declaration<ColorBlock>& d);

// A control the player can press: it is interactable when its own flag is set and every canvas
// group above lets it, and it tints its target graphic by state (normal, highlighted while a
// pointer is over it, pressed, disabled), fading on real time so it works while the game is
// paused.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class Transition : int32_t { None = 0, ColorTint = 1 };
    enum class SelectionState : int32_t { Normal = 0, Highlighted = 1, Pressed = 2, Disabled = 3 };
    friend void DeclareEnum(EnumDeclaration<Transition>& e) {
        e.Value("None", Transition::None).Value("ColorTint", Transition::ColorTint);
    }

    bool Interactable() const { return _interactable; }
    void SetInteractable(bool value);
    // Its own flag, and every canvas group above it.
    bool IsInteractable() const;

    Transition GetTransition() const { return _transition; }
    void SetTransition(Transition t) { _transition = t; }
    const ColorBlock& Colors() const { return _colors; }
    void SetColors(const ColorBlock& colors) { _colors = colors; }
    Graphic* TargetGraphic() const;
    void SetTargetGraphic(Graphic* graphic);

    SelectionState CurrentState() const;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

    static void DeclareFields(Declaration<Selectable>& d);

protected:
    bool IsPressed() const { return _pressed > 0; }

private:
    void ApplyState(bool instant);

    bool _interactable = true;
    Transition _transition = Transition::ColorTint;
    ColorBlock _colors;
    Ref<Graphic> _targetGraphic;
    int32_t _pressed = 0;  // pointers holding it down
    int32_t _hovered = 0;  // pointers over it
    SelectionState _shownState = SelectionState::Normal;
    bool _stateKnown = false;
    Color _fadeFrom;
    Color _fadeTo;
    float _fadeElapsed = 0;
    bool _fading = false;
};

}  // namespace engine
