/*
 * Finds the colour grade beside it and lets Follow drive Apply, which sets the grade's enabled
 * state from the level row; with no grade it never follows the settings.
 */
#include "game/camera/GradingByGraphics.h"

#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/effects/ColorGrading.h"

namespace game {

void GradingByGraphics::OnStart() {
    _grading = GetComponent<library::ColorGrading>();
    if (!_grading) {
        engine::Log::Warning("GradingByGraphics has no ColorGrading beside it: nothing to switch.", this);
        return;
    }
    Follow();
}

void GradingByGraphics::Apply(const Settings::GraphicsLevel& level) {
    // Checked at each change, since the grade may be gone by then.
    if (library::ColorGrading* grading = _grading.Get(); grading != nullptr) grading->SetEnabled(level.colorGrading);
}

void GradingByGraphics::DeclareFields(engine::Declaration<GradingByGraphics>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::GradingByGraphics);
