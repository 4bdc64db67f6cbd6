#pragma once

#include <memory>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/render/RenderEnums.h"

namespace engine {

class Light;
class Material;

// The world's lighting environment: ambient light, fog, the sun and the sky box.
struct RenderSettingsState {
    AmbientMode ambientMode = AmbientMode::Trilight;
    Color ambientSkyColor{0.212f, 0.227f, 0.259f, 1.0f};
    Color ambientEquatorColor{0.114f, 0.125f, 0.133f, 1.0f};
    Color ambientGroundColor{0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogStartDistance = 0.0f;
    float fogEndDistance = 300.0f;
    float fogDensity = 0.01f;
    // Kept so that scenes can set and remove it; the renderer draws no sky box.
    std::shared_ptr<Material> skybox;
    Ref<Light> sun;
};

// The colour of a sky box camera's horizon under a zenith of its background colour: the fog's
// colour, so the far ground melts into the sky, or without fog the zenith lightened.
Color SkyHorizon(const RenderSettingsState& env, const Color& zenith);

// Static access to the current world's lighting environment.
class RenderSettings {
public:
    static AmbientMode GetAmbientMode();
    static void SetAmbientMode(AmbientMode mode);
    // Flat mode uses the sky colour as the ambient light.
    static Color AmbientLight() { return AmbientSkyColor(); }
    static void SetAmbientLight(const Color& c) { SetAmbientSkyColor(c); }
    static Color AmbientSkyColor();
    static void SetAmbientSkyColor(const Color& c);
    static Color AmbientEquatorColor();
    static void SetAmbientEquatorColor(const Color& c);
    static Color AmbientGroundColor();
    static void SetAmbientGroundColor(const Color& c);
    static float AmbientIntensity();
    static void SetAmbientIntensity(float intensity);
    static bool Fog();
    static void SetFog(bool on);
    static Color FogColor();
    static void SetFogColor(const Color& c);
    static FogMode GetFogMode();
    static void SetFogMode(FogMode mode);
    static float FogStartDistance();
    static void SetFogStartDistance(float d);
    static float FogEndDistance();
    static void SetFogEndDistance(float d);
    static float FogDensity();
    static void SetFogDensity(float d);
    static const std::shared_ptr<Material>& Skybox();
    static void SetSkybox(std::shared_ptr<Material> material);
    static Light* Sun();
    static void SetSun(Light* light);

    static RenderSettingsState& State();
};

}  // namespace engine
