/*
 * Copies a set of lighting fields to the global RenderSettings and back, and shortens the main
 * camera's view to match the fog. ApplyToScene and FetchFromScene mirror each other over the same
 * nine fields, which DeclareFields also lists, so a new setting belongs in all three. OnStart
 * relies on FogVisibleDistance, which works from this component's own fields and not from
 * RenderSettings.
 */
#include "game/gameplay/EnvironmentLighting.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/RenderSettings.h"
#include "engine/render/components/Camera.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

namespace {

// What is left of a thing's own colour at the visible distance: under one step of 8-bit colour.
constexpr float UnseenShare = 1.0f / 255.0f;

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

// Solves each fog curve for the distance where UnseenShare is left. Exponential: exp(-density * d)
// = 1/255, so density 0.01 gives 5.54 / 0.01, about 554 units. Squared: the root of 5.54 is 2.35,
// so the same density gives about 235.
float EnvironmentLighting::FogVisibleDistance() const {
    constexpr float Unlimited = std::numeric_limits<float>::infinity();
    if (!Fog) return Unlimited;
    switch (FogMode) {
        // An end that is not beyond the start describes no usable range, so it sets no limit.
        case engine::FogMode::Linear: return FogEndDistance > FogStartDistance ? FogEndDistance : Unlimited;
        case engine::FogMode::Exponential: return FogDensity > 0 ? -std::log(UnseenShare) / FogDensity : Unlimited;
        case engine::FogMode::ExponentialSquared:
            return FogDensity > 0 ? std::sqrt(-std::log(UnseenShare)) / FogDensity : Unlimited;
    }
    return Unlimited;
}

void EnvironmentLighting::OnStart() {
    engine::Camera* camera = engine::Camera::Main();
    if (camera == nullptr) return;
    const float visible = FogVisibleDistance();
    // The far plane is only ever brought in: at 235 visible units a far plane of 1000 shrinks and
    // one of 200 stays. Infinity fails the second test, and a distance inside the near plane is
    // refused because it would leave no view volume.
    if (visible > camera->NearClipPlane() && visible < camera->FarClipPlane()) camera->SetFarClipPlane(visible);
}

void EnvironmentLighting::FetchFromScene() {
    using engine::RenderSettings;
    // Fetching changes the scene too: the sky box goes and the gradient mode is set before the
    // colours are read.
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
