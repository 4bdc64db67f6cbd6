// Template files, read the way a scene placing one reads it: from resources/Templates/, beside the
// game's own templates and assets, so that what a seed places or names is there.
#include <fstream>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/core/Object.h"
#include "engine/testing/TestWorld.h"
#include "fuzz/FuzzSupport.h"

namespace {

engine::testing::TestWorld* world = nullptr;

// A copy of the game's assets folder made of links, but for the file the inputs go to.
std::filesystem::path MirrorGameAssets() {
    const std::filesystem::path game = std::filesystem::path(GR_FUZZ_SOURCE_DIR) / "assets";
    const std::filesystem::path root = fuzz::Scratch() / "assets";
    std::filesystem::create_directories(root / "resources" / "Templates");
    for (const auto& entry : std::filesystem::directory_iterator(game))
        if (entry.path().filename() != "resources") std::filesystem::create_symlink(entry.path(), root / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(game / "resources"))
        if (entry.path().filename() != "Templates")
            std::filesystem::create_symlink(entry.path(), root / "resources" / entry.path().filename());
    for (const auto& entry : std::filesystem::directory_iterator(game / "resources" / "Templates"))
        std::filesystem::create_symlink(entry.path(), root / "resources" / "Templates" / entry.path().filename());
    return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::AssetDirectory::SetRoot(MirrorGameAssets());
    // One world for the run: making one per input cost more than the loads. The game's templates
    // a file places stay loaded; the file's own template is destroyed after each input.
    world = new engine::testing::TestWorld();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::ofstream(engine::AssetDirectory::Root() / "resources" / "Templates" / "Fuzz.json",
                  std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fuzz::Refusing([] {
        if (engine::Template* loaded = engine::Resources::Load("Templates/Fuzz"))
            engine::Object::DestroyImmediate(&loaded->Root());  // read afresh from the next input
    });
    world->Step();
    world->ClearLogs();
    return 0;
}
