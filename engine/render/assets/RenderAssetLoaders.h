#pragma once

#include <memory>
#include <string_view>

namespace engine {

class Material;
class Mesh;
class RenderTexture;
class Shader;
class Sprite;
class Texture;
class Texture2D;

// Reading the renderer's assets from the resources folder (see docs/rendering.md for the files):
//   Textures     NAME.png
//   Sprites      NAME.sprite.json         {"texture", "rect", "pivot", "pixelsPerUnit"}
//   Meshes       NAME.mesh.json           {"primitive"} or {"vertices", "triangles", "uv", ...}
//   Materials    NAME.mat.json            {"shader", "color", "floats", "textures", "keywords", ...}
//   Shaders      NAME.shader.json         {"name", "queue", "passes": [{"vertex", "fragment", ...}]}
//   Targets      NAME.rendertexture.json  {"width", "height", "depth"}
// Broken files throw ParseError naming the file and the place in it.
class RenderAssetLoaders {
public:
    // Registers the loaders with Resources once; later calls do nothing.
    static void Register();

    // By resource path, through the current world's resource cache; nullptr when there is no file.
    static std::shared_ptr<Material> LoadMaterial(std::string_view path);
    static std::shared_ptr<Mesh> LoadMesh(std::string_view path);
    static std::shared_ptr<Texture2D> LoadTexture(std::string_view path);
    static std::shared_ptr<Sprite> LoadSprite(std::string_view path);
    static std::shared_ptr<Shader> LoadShader(std::string_view path);
    static std::shared_ptr<RenderTexture> LoadRenderTexture(std::string_view path);
};

}  // namespace engine
