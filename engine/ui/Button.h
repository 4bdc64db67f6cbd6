#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

// A selectable that reports clicks: a press released over the button, while it is interactable
// and no drag took the press away.
class Button : public Selectable, public IPointerClickHandler {
public:
    // Listeners run in the order they were added; code may add and remove them at any time.
    Event<> OnClick;

    void OnPointerClick(PointerEventData& data) override;
    // What a click does, for code that clicks on the player's behalf.
    void Press();
};

}  // namespace engine
