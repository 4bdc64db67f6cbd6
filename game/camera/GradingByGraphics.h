#pragma once

#include "engine/core/Ref.h"
#include "game/camera/FollowsGraphicsLevel.h"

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
// Without a running game (a showcase scene) it leaves the grade as the scene has it.
class GradingByGraphics : public FollowsGraphicsLevel {
public:
    void OnStart() override;

    static void DeclareFields(engine::Declaration<GradingByGraphics>& d);

private:
    void Apply(const Settings::GraphicsLevel& level) override;

    engine::Ref<library::ColorGrading> _grading;  // the one beside it
};

}  // namespace game
