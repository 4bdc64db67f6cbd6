// Template files, read the way a scene placing one reads it: from resources/Templates/.
#include <fstream>

#include "engine/content/Resources.h"
#include "engine/content/Template.h"
#include "engine/testing/TestWorld.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::filesystem::path root = fuzz::Scratch() / "assets";
    std::filesystem::create_directories(root / "resources" / "Templates");
    std::ofstream(root / "resources" / "Templates" / "Fuzz.json", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    engine::AssetDirectory::SetRoot(root);
    engine::testing::TestWorld world;  // a fresh resource cache: nothing of the last input is kept
    return fuzz::Refusing([] { engine::Resources::Load("Templates/Fuzz"); });
}
