#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace engine {

class Texture;

// A flat set of shader values by property id. Materials, property blocks and the global shader
// state all keep their values this way; a handful of entries are searched faster linearly than
// through a map, and copying a material copies one vector.
class ShaderProperties {
public:
    enum class Kind : uint8_t { Float, Vector, Color, Texture };
    struct Entry {
        int32_t id;
        Kind kind;
        Vector4 value;
        std::shared_ptr<Texture> texture;
    };

    void SetFloat(int32_t id, float value);
    void SetVector(int32_t id, const Vector4& value);
    void SetColor(int32_t id, const Color& value);
    void SetTexture(int32_t id, std::shared_ptr<Texture> texture);

    const Entry* Find(int32_t id) const;
    bool Has(int32_t id) const { return Find(id) != nullptr; }
    // Missing values read as zero (floats, vectors, colours) or none (textures).
    float GetFloat(int32_t id) const;
    Vector4 GetVector(int32_t id) const;
    Color GetColor(int32_t id) const;
    Texture* GetTexture(int32_t id) const;

    bool Empty() const { return _entries.empty(); }
    void Clear() {
        _entries.clear();
        ++_version;
    }
    const std::vector<Entry>& Entries() const { return _entries; }
    // Changes whenever a value changes, so that backends can skip re-uploading.
    uint64_t Version() const { return _version; }

private:
    Entry& Slot(int32_t id, Kind kind);
    std::vector<Entry> _entries;
    uint64_t _version = 0;
};

}  // namespace engine
