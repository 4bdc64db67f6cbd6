#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderEnums.h"
#include "engine/render/assets/RenderAsset.h"
#include "engine/render/assets/ShaderProperties.h"

namespace engine {

class Texture;

// A program for the graphics device, by name, with one or more passes. Pass sources are GLSL
// bodies without a #version line: the backend adds a preamble that makes the same text compile as
// desktop GLSL 3.30 and as GLSL ES 3.00 (the phone target), and a #define for each enabled
// keyword the pass declares.
//
// Shader bodies see the vertex inputs a_Position, a_Normal, a_UV and a_Color (locations 0..3),
// the engine's uniforms (u_ObjectToWorld, u_NormalMatrix, u_MatrixV, u_MatrixP, u_MatrixVP,
// u_CameraPos, u_Time, u_ScreenParams, u_LightDir, u_LightColor, u_ShadowMap, u_ShadowMatrix,
// u_ShadowParams, u_AmbientSky, u_AmbientEquator, u_AmbientGround, u_FogColor, u_FogParams) and
// any material property by its own name ("_Color", "_MainTex", "_MainTex_ST", ...). A material
// property that no material, property block or global value sets reads as its declared default,
// or as zero (a white texture for samplers).
class Shader final : public RenderAsset {
public:
    struct StencilState {
        bool enabled = false;
        CompareFunction compare = CompareFunction::Always;
        StencilOp pass = StencilOp::Keep;
        int32_t reference = 0;
        // When set, the reference value is read from this float property of the material.
        std::string referenceProperty;
        uint8_t readMask = 255;
        uint8_t writeMask = 255;
    };
    struct PassState {
        BlendMode blend = BlendMode::Opaque;
        bool zWrite = true;
        CompareFunction zTest = CompareFunction::LessEqual;
        CullMode cull = CullMode::Back;
        bool colorWrite = true;
        StencilState stencil;
    };
    struct Pass {
        std::string name;
        std::string vertex;
        std::string fragment;
        PassState state;
        // The keywords this pass is compiled with when enabled (on the material or globally).
        std::vector<std::string> keywords;
    };
    struct PropertyDefault {
        std::string name;
        ShaderProperties::Kind kind = ShaderProperties::Kind::Float;
        Vector4 value;
        // For textures: "white" or "black".
        std::string texture = "white";
    };

    Shader(std::string name, std::vector<Pass> passes, int32_t renderQueue = RenderQueue::Geometry,
           std::vector<PropertyDefault> defaults = {});

    std::string_view Name() const override { return _name; }
    const std::vector<Pass>& Passes() const { return _passes; }
    int32_t PassCount() const { return static_cast<int32_t>(_passes.size()); }
    int32_t RenderQueueValue() const { return _renderQueue; }
    const ShaderProperties& Defaults() const { return _defaults; }
    // Whether the shader's source reads the property (or declares a default for it).
    bool HasProperty(int32_t id) const;

    // The registered shader of this name (built-in shaders register themselves first), or
    // nullptr.
    static std::shared_ptr<Shader> Find(std::string_view name);
    // Registers (or replaces) a shader under its name; scene assets bring their own shaders
    // this way.
    static void Register(std::shared_ptr<Shader> shader);

    // Property names to small integers, the same for the life of the process.
    static int32_t PropertyToID(std::string_view name);
    static const std::string& PropertyName(int32_t id);

    // Values every material sees unless it sets its own.
    static void SetGlobalFloat(std::string_view name, float value) { SetGlobalFloat(PropertyToID(name), value); }
    static void SetGlobalFloat(int32_t id, float value);
    static void SetGlobalVector(int32_t id, const Vector4& value);
    static void SetGlobalColor(int32_t id, const Color& value);
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
        SetGlobalTexture(PropertyToID(name), std::move(t));
    }
    static void SetGlobalTexture(int32_t id, std::shared_ptr<Texture> texture);
    static float GetGlobalFloat(int32_t id);
    static Texture* GetGlobalTexture(int32_t id);
    static const ShaderProperties& Globals();

    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);
    static const std::vector<std::string>& GlobalKeywords();

private:
    std::string _name;
    std::vector<Pass> _passes;
    int32_t _renderQueue;
    ShaderProperties _defaults;
    std::vector<int32_t> _referenced;  // property ids the sources mention
};

}  // namespace engine
