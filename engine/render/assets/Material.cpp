/*
 * Resolves each value in two steps: the material's own entry in _properties wins, and the shader's
 * defaults answer when there is none. The constructors and SetShader refuse a null shader, so the
 * getters use _shader unchecked. Keywords live beside the values in a sorted list, and
 * _keywordVersion moves when that list or the shader changes.
 */
#include "engine/render/assets/Material.h"

#include <algorithm>

#include "engine/base/Errors.h"
#include "engine/render/assets/Texture.h"

namespace engine {

// The id is looked up on the first call and kept, so later calls skip the search by name.
int32_t Material::ColorId() {
    static const int32_t id = Shader::PropertyToID("_Color");
    return id;
}
int32_t Material::MainTexId() {
    static const int32_t id = Shader::PropertyToID("_MainTex");
    return id;
}
int32_t Material::MainTexStId() {
    static const int32_t id = Shader::PropertyToID("_MainTex_ST");
    return id;
}

Material::Material(std::shared_ptr<Shader> shader) : _shader(std::move(shader)) {
    // Has to come before the next line, which reads the shader for the material's initial name.
    if (_shader == nullptr) throw ArgumentError("a material needs a shader");
    _name = std::string(_shader->Name());
}

// The lookup runs inside the delegating call, so an unknown name is reported by name before the
// other constructor sees a null shader.
Material::Material(std::string_view shaderName)
    : Material([&] {
          auto s = Shader::Find(shaderName);
          if (s == nullptr) throw ArgumentError("no shader is named '" + std::string(shaderName) + "'");
          return s;
      }()) {}

// The shader is shared with the source. _keywordVersion is not taken over, so a copy counts from 0
// again.
Material::Material(const Material& other)
    : RenderAsset(other),
      _name(other._name),
      _shader(other._shader),
      _properties(other._properties),
      _keywords(other._keywords),
      _renderQueue(other._renderQueue) {}

void Material::SetShader(std::shared_ptr<Shader> shader) {
    if (shader == nullptr) throw ArgumentError("a material needs a shader");
    _shader = std::move(shader);
    // The program variant depends on the shader too, so the version moves although the keyword
    // list is unchanged.
    ++_keywordVersion;
}

Vector2 Material::MainTextureScale() const {
    const Vector4 st = GetVector(MainTexStId());
    return {st.x, st.y};
}
void Material::SetMainTextureScale(const Vector2& scale) {
    const Vector4 st = GetVector(MainTexStId());
    // Scale sits in x and y, offset in z and w, so the offset is written back unchanged: (1, 1,
    // 0.5, 0) with scale (2, 2) becomes (2, 2, 0.5, 0).
    SetVector(MainTexStId(), Vector4(scale.x, scale.y, st.z, st.w));
}
Vector2 Material::MainTextureOffset() const {
    const Vector4 st = GetVector(MainTexStId());
    return {st.z, st.w};
}
void Material::SetMainTextureOffset(const Vector2& offset) {
    const Vector4 st = GetVector(MainTexStId());
    SetVector(MainTexStId(), Vector4(st.x, st.y, offset.x, offset.y));
}

bool Material::HasProperty(int32_t id) const { return _properties.Has(id) || _shader->HasProperty(id); }

float Material::GetFloat(int32_t id) const {
    if (const auto* e = _properties.Find(id)) return e->value.x;
    return _shader->Defaults().GetFloat(id);
}
Color Material::GetColor(int32_t id) const {
    if (const auto* e = _properties.Find(id)) return Color(e->value);
    return _shader->Defaults().GetColor(id);
}
Vector4 Material::GetVector(int32_t id) const {
    if (const auto* e = _properties.Find(id)) return e->value;
    return _shader->Defaults().GetVector(id);
}
Texture* Material::GetTexture(int32_t id) const {
    // The pointer is borrowed. An entry without a texture gives null here and does not fall back
    // to the shader's default.
    if (const auto* e = _properties.Find(id)) return e->texture.get();
    return _shader->Defaults().GetTexture(id);
}

void Material::EnableKeyword(std::string_view keyword) {
    if (IsKeywordEnabled(keyword)) return;
    _keywords.emplace_back(keyword);
    // Sorting makes the list independent of the order of enabling: "B" then "A" gives "A", "B".
    std::sort(_keywords.begin(), _keywords.end());
    ++_keywordVersion;
}
void Material::DisableKeyword(std::string_view keyword) {
    auto it = std::find(_keywords.begin(), _keywords.end(), keyword);
    if (it == _keywords.end()) return;
    _keywords.erase(it);
    ++_keywordVersion;
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(_keywords.begin(), _keywords.end(), keyword) != _keywords.end();
}

}  // namespace engine
