// Scene files: parsing, the builder, every component's fields, templates and assets they name.
#include <memory>

#include "engine/content/SceneLoader.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/testing/TestWorld.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    fuzz::UseGameAssets();
    // One world for the whole run (making one per input costs more than most loads): what an input
    // builds is destroyed again, and a refused file leaves nothing by the loader's own rule.
    static engine::testing::TestWorld* world = new engine::testing::TestWorld();
    fuzz::Refusing([&] {
        for (engine::SceneObject* root : engine::SceneLoader::LoadText(fuzz::Text(data, size), "fuzz.json"))
            engine::Object::DestroyImmediate(root);
        world->Step();
    });
    world->ClearLogs();  // the world keeps every log line: a long run would fill memory with refusals
    return 0;
}
