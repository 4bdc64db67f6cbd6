#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/render/assets/RenderAsset.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/ShaderProperties.h"

namespace engine {

class Texture;

// A shader with its values: colours, floats, vectors and textures by property name or id,
// keywords, a render queue. Renderers share materials; a renderer asked for its material gets its
// own copy (see Renderer), so changing that copy changes one object only.
class Material final : public RenderAsset {
public:
    explicit Material(std::shared_ptr<Shader> shader);
    // By shader name; an unknown name throws ArgumentError naming it.
    explicit Material(std::string_view shaderName);
    // A copy: same shader, values, keywords and queue.
    Material(const Material& other);

    std::string_view Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    const std::shared_ptr<Shader>& GetShader() const { return _shader; }
    // Values set so far are kept; what the new shader does not read is simply unused.
    void SetShader(std::shared_ptr<Shader> shader);

    // "_Color".
    Color GetColor() const { return GetColor(ColorId()); }
    void SetColor(const Color& color) { SetColor(ColorId(), color); }
    // "_MainTex" and its scale and offset ("_MainTex_ST").
    Texture* MainTexture() const { return GetTexture(MainTexId()); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture(MainTexId(), std::move(texture)); }
    Vector2 MainTextureScale() const;
    void SetMainTextureScale(const Vector2& scale);
    Vector2 MainTextureOffset() const;
    void SetMainTextureOffset(const Vector2& offset);

    bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
    bool HasProperty(int32_t id) const;

    // Reading a value the material does not set gives the shader's default, else zero.
    float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
    float GetFloat(int32_t id) const;
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int32_t id, float value) { _properties.SetFloat(id, value); }
    int32_t GetInt(std::string_view name) const { return static_cast<int32_t>(GetFloat(name)); }
    void SetInt(std::string_view name, int32_t value) { SetFloat(name, static_cast<float>(value)); }
    Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int32_t id) const;
    void SetColor(std::string_view name, const Color& value) { SetColor(Shader::PropertyToID(name), value); }
    void SetColor(int32_t id, const Color& value) { _properties.SetColor(id, value); }
    Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
    Vector4 GetVector(int32_t id) const;
    void SetVector(std::string_view name, const Vector4& value) { SetVector(Shader::PropertyToID(name), value); }
    void SetVector(int32_t id, const Vector4& value) { _properties.SetVector(id, value); }
    Texture* GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
    Texture* GetTexture(int32_t id) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
        SetTexture(Shader::PropertyToID(name), std::move(t));
    }
    void SetTexture(int32_t id, std::shared_ptr<Texture> texture) { _properties.SetTexture(id, std::move(texture)); }

    void EnableKeyword(std::string_view keyword);
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const;
    // Sorted, without repeats.
    const std::vector<std::string>& ShaderKeywords() const { return _keywords; }

    // The shader's queue unless set; -1 goes back to the shader's.
    int32_t RenderQueueValue() const { return _renderQueue >= 0 ? _renderQueue : _shader->RenderQueueValue(); }
    void SetRenderQueue(int32_t queue) { _renderQueue = queue < 0 ? -1 : queue; }

    const ShaderProperties& Properties() const { return _properties; }
    // Bumped when the keyword set changes (backends pick the program variant by it).
    uint64_t KeywordVersion() const { return _keywordVersion; }

    static int32_t ColorId();
    static int32_t MainTexId();
    static int32_t MainTexStId();

private:
    std::string _name;
    std::shared_ptr<Shader> _shader;
    ShaderProperties _properties;
    std::vector<std::string> _keywords;
    int32_t _renderQueue = -1;
    uint64_t _keywordVersion = 0;
};

}  // namespace engine
