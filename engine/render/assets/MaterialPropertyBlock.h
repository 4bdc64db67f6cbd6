/*
 * Holds a set of property values in a ShaderProperties, apart from any material. The overloads
 * that take a name turn it into an id first, so both forms reach the same entry. Reads see this
 * block's values alone, and Values() hands the whole set out by reference.
 */
#pragma once

#include <memory>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/ShaderProperties.h"

namespace engine {

class Texture;

// Per-renderer values that override the material's without copying it: many renderers keep
// sharing one material (and batching) while each shows its own value.
class MaterialPropertyBlock {
public:
    // Looks the id up on each call; a caller that sets the same property often can keep the id and
    // use the overload below.
    void SetFloat(std::string_view name, float v) { _values.SetFloat(Shader::PropertyToID(name), v); }
    void SetFloat(int32_t id, float v) { _values.SetFloat(id, v); }
    void SetColor(std::string_view name, const Color& c) { _values.SetColor(Shader::PropertyToID(name), c); }
    void SetColor(int32_t id, const Color& c) { _values.SetColor(id, c); }
    void SetVector(std::string_view name, const Vector4& v) { _values.SetVector(Shader::PropertyToID(name), v); }
    void SetVector(int32_t id, const Vector4& v) { _values.SetVector(id, v); }
    void SetTexture(int32_t id, std::shared_ptr<Texture> t) { _values.SetTexture(id, std::move(t)); }
    // Unlike Material's getter, this has no shader to ask for a default.
    float GetFloat(int32_t id) const { return _values.GetFloat(id); }
    float GetFloat(std::string_view name) const { return _values.GetFloat(Shader::PropertyToID(name)); }
    Color GetColor(int32_t id) const { return _values.GetColor(id); }
    Vector4 GetVector(int32_t id) const { return _values.GetVector(id); }
    bool IsEmpty() const { return _values.Empty(); }
    void Clear() { _values.Clear(); }
    // The reference is to the live set, so later Set calls and Clear show through it.
    const ShaderProperties& Values() const { return _values; }

private:
    ShaderProperties _values;
};

}  // namespace engine
