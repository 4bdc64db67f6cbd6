#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The HUD's pause button: a phone has no Esc key. Its button's click calls Pause, which pauses
// the running level and shows the pause view (a press while paused does nothing: the view's own
// resume button is the way back).
class UIPauseButton : public engine::Component {
public:
    void Pause();

    static void DeclareFields(engine::Declaration<UIPauseButton>& d);
};

}  // namespace game
