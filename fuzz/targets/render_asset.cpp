// Render asset files: textures (PNG, JPEG), sprites, meshes, materials, shaders and render targets.
// An input goes to each loader whose file it could be: image bytes to the texture reader, JSON to
// each reader whose members it names (all of them when it names none), so that a mutation that
// turns a material into a mesh reaches the mesh reader. What the files name (shaders, textures)
// comes from the game's assets, loaded once into the run's one world.
#include <fstream>
#include <string_view>
#include <typeinfo>

#include "engine/content/Resources.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"
#include "engine/render/assets/RenderAssetLoaders.h"
#include "engine/render/assets/RenderTexture.h"
#include "engine/render/assets/Shader.h"
#include "engine/render/assets/SharedAsset.h"
#include "engine/render/assets/Sprite.h"
#include "engine/render/assets/Texture2D.h"
#include "engine/testing/TestWorld.h"
#include "fuzz/FuzzSupport.h"

namespace {

struct Kind {
    const std::type_info* type;
    // Members only this kind's files have; an input naming none of any kind goes to all of them.
    std::initializer_list<std::string_view> members;
};

const Kind jsonKinds[] = {
    {&typeid(engine::SharedAsset<engine::Sprite>), {"\"texture\"", "\"rect\"", "\"pivot\"", "\"pixelsPerUnit\""}},
    {&typeid(engine::SharedAsset<engine::Mesh>),
     {"\"primitive\"", "\"vertices\"", "\"triangles\"", "\"uv\"", "\"normals\"", "\"rings\"", "\"segments\""}},
    {&typeid(engine::SharedAsset<engine::Material>),
     {"\"shader\"", "\"color\"", "\"floats\"", "\"colors\"", "\"vectors\"", "\"textures\"", "\"mainTexture"}},
    {&typeid(engine::SharedAsset<engine::Shader>), {"\"passes\"", "\"builtIn\"", "\"queue\"", "\"defaults\""}},
    {&typeid(engine::SharedAsset<engine::RenderTexture>), {"\"width\"", "\"height\"", "\"depth\""}},
};

bool IsImage(std::string_view bytes) { return bytes.starts_with("\x89PNG") || bytes.starts_with("\xFF\xD8"); }

void Read(const std::type_info& type, const std::filesystem::path& file) {
    const engine::Resources::Loader* load = engine::Resources::FindLoader(type);
    if (load == nullptr) std::abort();
    fuzz::Refusing([&] { (*load)(file, "Fuzz"); });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::UseGameAssets();
    engine::RenderAssetLoaders::Register();
    static engine::testing::TestWorld* world = new engine::testing::TestWorld();
    (void)world;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // The loaders are called straight, past the cache: each input is read afresh, while what it
    // names stays loaded from the input before.
    const std::filesystem::path file = fuzz::Scratch() / "Fuzz.asset";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string_view text = fuzz::Text(data, size);
    if (IsImage(text)) {
        Read(typeid(engine::SharedAsset<engine::Texture2D>), file);
        return 0;
    }
    bool named = false;
    for (const Kind& kind : jsonKinds) {
        for (std::string_view member : kind.members) {
            if (text.find(member) == std::string_view::npos) continue;
            Read(*kind.type, file);
            named = true;
            break;
        }
    }
    if (!named)
        for (const Kind& kind : jsonKinds) Read(*kind.type, file);
    return 0;
}
