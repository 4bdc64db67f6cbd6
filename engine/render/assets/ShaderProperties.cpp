/*
 * Stores shader values in a plain list with one entry per property id. The setters go through
 * Slot, which finds or adds the entry and raises the version, and the getters go through Find and
 * fall back to zero or null.
 */
#include "engine/render/assets/ShaderProperties.h"

#include "engine/render/assets/Texture.h"

namespace engine {

// Raises the version even when the value written is the same. The reference points into the
// vector, so use it before another Slot call can make the list grow.
ShaderProperties::Entry& ShaderProperties::Slot(int32_t id, Kind kind) {
    ++_version;
    for (Entry& e : _entries) {
        if (e.id == id) {
            e.kind = kind;
            return e;
        }
    }
    _entries.push_back(Entry{id, kind, {}, nullptr});
    return _entries.back();
}

// A float sits in x, so GetVector on a float of 2 reads (2, 0, 0, 0).
void ShaderProperties::SetFloat(int32_t id, float value) { Slot(id, Kind::Float).value = Vector4(value, 0, 0, 0); }
void ShaderProperties::SetVector(int32_t id, const Vector4& value) { Slot(id, Kind::Vector).value = value; }
void ShaderProperties::SetColor(int32_t id, const Color& value) { Slot(id, Kind::Color).value = Vector4(value); }
void ShaderProperties::SetTexture(int32_t id, std::shared_ptr<Texture> texture) {
    Entry& e = Slot(id, Kind::Texture);
    e.texture = std::move(texture);
}

const ShaderProperties::Entry* ShaderProperties::Find(int32_t id) const {
    for (const Entry& e : _entries)
        if (e.id == id) return &e;
    return nullptr;
}

float ShaderProperties::GetFloat(int32_t id) const {
    const Entry* e = Find(id);
    return e != nullptr ? e->value.x : 0.0f;
}
Vector4 ShaderProperties::GetVector(int32_t id) const {
    const Entry* e = Find(id);
    return e != nullptr ? e->value : Vector4();
}
Color ShaderProperties::GetColor(int32_t id) const {
    const Entry* e = Find(id);
    return e != nullptr ? Color(e->value) : Color();
}
Texture* ShaderProperties::GetTexture(int32_t id) const {
    const Entry* e = Find(id);
    return e != nullptr ? e->texture.get() : nullptr;
}

}  // namespace engine
