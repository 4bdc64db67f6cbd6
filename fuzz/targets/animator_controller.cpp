// Animator controller files, with clips inline or named beside them in the game's assets.
#include "engine/animation/AnimatorController.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::UseGameAssets();
    return fuzz::Refusing([&] {
        engine::AnimatorController::FromJson(fuzz::Text(data, size), "fuzz.controller.json",
                                             engine::AssetDirectory::Root() / "resources" / "Animation");
    });
}
