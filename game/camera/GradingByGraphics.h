#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/Settings.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace library {
class ColorGrading;
}

namespace game {

// Switches the colour grade beside it on or off with the player's graphics level (off where the
// level's row says a phone cannot spare the full-screen pass), now and whenever the level changes.
//
// The tricky rule: the game's settings may start after this component, so it takes the level the
// settings will apply (Settings::AppliedGraphics) at its own start and then follows the change
// event. Without a running game (a showcase scene) it leaves the grade as the scene has it.
class GradingByGraphics : public engine::Component {
public:
    void OnStart() override;
    void OnDestroy() override;

    static void DeclareFields(engine::Declaration<GradingByGraphics>& d);

private:
    void Apply(Settings::GraphicsTypes type);

    engine::Ref<library::ColorGrading> _grading;  // the one beside it
    engine::Ref<Settings> _settings;
};

}  // namespace game
