#include "game/camera/GradingByGraphics.h"

#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/core/Game.h"
#include "library/effects/ColorGrading.h"

namespace game {

void GradingByGraphics::OnStart() {
    _grading = GetComponent<library::ColorGrading>();
    if (!_grading) {
        engine::Log::Warning("GradingByGraphics has no ColorGrading beside it: nothing to switch.", this);
        return;
    }
    if (!Game::HasInstance() || Game::Instance().Settings() == nullptr) return;
    Settings* settings = Game::Instance().Settings();
    _settings = settings;
    settings->OnGraphicsChanged.Add(this, &GradingByGraphics::Apply);
    Apply(settings->AppliedGraphics());
}

void GradingByGraphics::OnDestroy() {
    if (Settings* settings = _settings.Get(); settings != nullptr)
        settings->OnGraphicsChanged.Remove(this, &GradingByGraphics::Apply);
    _settings.Reset();
}

void GradingByGraphics::Apply(Settings::GraphicsTypes type) {
    library::ColorGrading* grading = _grading.Get();
    const Settings* settings = _settings.Get();
    if (grading == nullptr || settings == nullptr) return;
    grading->SetEnabled(settings->LevelOf(type).colorGrading);
}

void GradingByGraphics::DeclareFields(engine::Declaration<GradingByGraphics>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::GradingByGraphics);
