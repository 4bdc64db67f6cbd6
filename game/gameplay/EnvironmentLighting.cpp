#include "game/gameplay/EnvironmentLighting.h"

#include "engine/render/RenderSettings.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

namespace {

void UseGradientWithoutSky() {
    engine::RenderSettings::SetSkybox(nullptr);
    engine::RenderSettings::SetAmbientMode(engine::AmbientMode::Trilight);
}

}  // namespace

void EnvironmentLighting::ApplyToScene() {
    using engine::RenderSettings;
    UseGradientWithoutSky();
    RenderSettings::SetAmbientSkyColor(AmbientSkyColor);
    RenderSettings::SetAmbientEquatorColor(AmbientEquatorColor);
    RenderSettings::SetAmbientGroundColor(AmbientGroundColor);
    RenderSettings::SetFog(Fog);
    RenderSettings::SetFogColor(FogColor);
    RenderSettings::SetFogMode(FogMode);
    RenderSettings::SetFogStartDistance(FogStartDistance);
    RenderSettings::SetFogEndDistance(FogEndDistance);
    RenderSettings::SetFogDensity(FogDensity);
}

void EnvironmentLighting::FetchFromScene() {
    using engine::RenderSettings;
    UseGradientWithoutSky();
    AmbientSkyColor = RenderSettings::AmbientSkyColor();
    AmbientEquatorColor = RenderSettings::AmbientEquatorColor();
    AmbientGroundColor = RenderSettings::AmbientGroundColor();
    Fog = RenderSettings::Fog();
    FogColor = RenderSettings::FogColor();
    FogMode = RenderSettings::GetFogMode();
    FogStartDistance = RenderSettings::FogStartDistance();
    FogEndDistance = RenderSettings::FogEndDistance();
    FogDensity = RenderSettings::FogDensity();
}

void EnvironmentLighting::DeclareFields(engine::Declaration<EnvironmentLighting>& d) {
    d.Field("AmbientSkyColor", &EnvironmentLighting::AmbientSkyColor)
        .Field("AmbientEquatorColor", &EnvironmentLighting::AmbientEquatorColor)
        .Field("AmbientGroundColor", &EnvironmentLighting::AmbientGroundColor)
        .Field("Fog", &EnvironmentLighting::Fog)
        .Field("FogColor", &EnvironmentLighting::FogColor)
        .Field("FogMode", &EnvironmentLighting::FogMode)
        .Field("FogStartDistance", &EnvironmentLighting::FogStartDistance)
        .Field("FogEndDistance", &EnvironmentLighting::FogEndDistance)
        .Field("FogDensity", &EnvironmentLighting::FogDensity)
        .Method("ApplyToScene", &EnvironmentLighting::ApplyToScene)
        .Method("FetchFromScene", &EnvironmentLighting::FetchFromScene);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::EnvironmentLighting);
