/*
 * Gives static access to the environment settings of the current world's render system: ambient
 * light, fog, skybox and sun. Getters and setters go through State on each call, so nothing is
 * cached here and a change of current world redirects the next call.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/RenderSystem.h"
#include "engine/render/components/Light.h"

namespace engine {

RenderSettingsState& RenderSettings::State() { return RenderSystem::Current().Settings(); }

AmbientMode RenderSettings::GetAmbientMode() { return State().ambientMode; }
void RenderSettings::SetAmbientMode(AmbientMode mode) { State().ambientMode = mode; }
Color RenderSettings::AmbientSkyColor() { return State().ambientSkyColor; }
void RenderSettings::SetAmbientSkyColor(const Color& c) { State().ambientSkyColor = c; }
Color RenderSettings::AmbientEquatorColor() { return State().ambientEquatorColor; }
void RenderSettings::SetAmbientEquatorColor(const Color& c) { State().ambientEquatorColor = c; }
Color RenderSettings::AmbientGroundColor() { return State().ambientGroundColor; }
void RenderSettings::SetAmbientGroundColor(const Color& c) { State().ambientGroundColor = c; }
float RenderSettings::AmbientIntensity() { return State().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float intensity) { State().ambientIntensity = intensity; }
bool RenderSettings::Fog() { return State().fog; }
void RenderSettings::SetFog(bool on) { State().fog = on; }
Color RenderSettings::FogColor() { return State().fogColor; }
void RenderSettings::SetFogColor(const Color& c) { State().fogColor = c; }
FogMode RenderSettings::GetFogMode() { return State().fogMode; }
void RenderSettings::SetFogMode(FogMode mode) { State().fogMode = mode; }
float RenderSettings::FogStartDistance() { return State().fogStartDistance; }
// Stored as given: neither fog distance is checked against the other, so keeping start and end in
// order is up to the caller.
void RenderSettings::SetFogStartDistance(float d) { State().fogStartDistance = d; }
float RenderSettings::FogEndDistance() { return State().fogEndDistance; }
void RenderSettings::SetFogEndDistance(float d) { State().fogEndDistance = d; }
float RenderSettings::FogDensity() { return State().fogDensity; }
void RenderSettings::SetFogDensity(float d) { State().fogDensity = d; }
// The reference is to the stored pointer itself, so a later SetSkybox changes what it shows; copy
// it to keep the earlier material alive.
const std::shared_ptr<Material>& RenderSettings::Skybox() { return State().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) { State().skybox = std::move(material); }
Light* RenderSettings::Sun() { return State().sun.Get(); }
void RenderSettings::SetSun(Light* light) { State().sun = light; }

Color SkyHorizon(const RenderSettingsState& env, const Color& zenith) {
    // With fog on, the horizon takes the fog colour and zenith is ignored, so the sky meets fully
    // fogged geometry without a seam. Otherwise zenith moves 55% of the way to white: a channel of
    // 0.2 becomes 0.2 + 0.8 * 0.55 = 0.64.
    return env.fog ? env.fogColor : Color::Lerp(zenith, Color::White(), 0.55f);
}

}  // namespace engine
