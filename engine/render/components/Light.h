#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderEnums.h"

namespace engine {

class RenderSystem;
template <class T>
class Declaration;

// A light. The renderer lights the world with one directional light (the render settings' sun,
// else the first enabled directional light); it shines along its object's forward axis. Point
// and spot lights are kept for the scenes that place them but add nothing.
class Light final : public Component {
public:
    LightType Type() const { return _type; }
    void SetType(LightType type) { _type = type; }
    Color GetColor() const { return _color; }
    void SetColor(const Color& color) { _color = color; }
    float Intensity() const { return _intensity; }
    void SetIntensity(float intensity) { _intensity = intensity; }
    LightShadows Shadows() const { return _shadows; }
    void SetShadows(LightShadows shadows) { _shadows = shadows; }
    // 0 (no darkening) to 1 (full shadow).
    float ShadowStrength() const { return _shadowStrength; }
    void SetShadowStrength(float strength) { _shadowStrength = strength; }
    // Depth bias in scene units, normal offset in shadow-map texels.
    float ShadowBias() const { return _shadowBias; }
    void SetShadowBias(float bias) { _shadowBias = bias; }
    float ShadowNormalBias() const { return _shadowNormalBias; }
    void SetShadowNormalBias(float bias) { _shadowNormalBias = bias; }
    int32_t CullingMask() const { return _cullingMask; }
    void SetCullingMask(int32_t mask) { _cullingMask = mask; }

    static void DeclareFields(Declaration<Light>& d);

    void OnEnable() override;
    void OnDisable() override;

private:
    RenderSystem* _system = nullptr;
    LightType _type = LightType::Directional;
    Color _color = Color::White();
    float _intensity = 1.0f;
    LightShadows _shadows = LightShadows::None;
    float _shadowStrength = 1.0f;
    float _shadowBias = 0.05f;
    float _shadowNormalBias = 0.4f;
    int32_t _cullingMask = -1;
};

}  // namespace engine
