#pragma once

#include "engine/serialization/SceneEvent.h"
#include "engine/ui/widgets/Selectable.h"

namespace engine {

template <class T>
class Declaration;
// A selectable that reports clicks: a press released over the button, while it is interactable
// and no drag took the press away.
class Button : public Selectable, public IPointerClickHandler {
public:
    // Calls wired in the scene run first, then listeners code added, in the order they were
    // added; code may add and remove listeners at any time, also while the click runs.
    SceneEvent<> OnClick;

    void OnPointerClick(PointerEventData& data) override;
    // What a click does, for code that clicks on the player's behalf.
    void Press();

    static void DeclareFields(Declaration<Button>& d);
};

}  // namespace engine
