#pragma once

#include <string>
#include <utility>

#include "engine/core/Object.h"

namespace engine {

// Base of the renderer's shareable content (materials, meshes, textures, sprites, shaders): an
// object that may have come from a file. The resource path is kept so that scene files and clones
// can name what a field holds; objects made at run time have none.
class RenderAsset : public Object {
public:
    const std::string& AssetPath() const { return _assetPath; }
    void SetAssetPath(std::string path) { _assetPath = std::move(path); }

protected:
    RenderAsset() = default;
    RenderAsset(const RenderAsset& other) : Object(), _assetPath() { (void)other; }

private:
    std::string _assetPath;
};

}  // namespace engine
