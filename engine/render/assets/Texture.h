/*
 * Holds what images and render targets share: a name, a size, sampling settings and one version
 * counter. The filter and wrap setters raise the counter, and derived classes raise the same one
 * for their own changes, so a single number covers them all. SetName leaves it alone.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/RenderEnums.h"
#include "engine/render/assets/RenderAsset.h"
#include "engine/render/backend/GpuResource.h"

namespace engine {

// Anything a shader can sample: an image (Texture2D) or a render target (RenderTexture).
class Texture : public RenderAsset {
public:
    std::string_view Name() const override { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    int32_t Width() const { return _width; }
    int32_t Height() const { return _height; }
    FilterMode GetFilterMode() const { return _filterMode; }
    void SetFilterMode(FilterMode mode) { _filterMode = mode, ++_version; }
    TextureWrapMode WrapMode() const { return _wrapMode; }
    void SetWrapMode(TextureWrapMode mode) { _wrapMode = mode, ++_version; }

    uint64_t Version() const { return _version; }
    const GpuSlot& Gpu() const { return _gpu; }

protected:
    // Protected, so only derived classes can be built; the size stays 0 x 0 until their
    // constructors set it.
    Texture() = default;
    std::string _name;
    int32_t _width = 0;
    int32_t _height = 0;
    FilterMode _filterMode = FilterMode::Bilinear;
    TextureWrapMode _wrapMode = TextureWrapMode::Repeat;
    uint64_t _version = 1;
    GpuSlot _gpu;
};

}  // namespace engine
