#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/content/SceneLoader.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/ObjectDump.h"
#include "engine/testing/SourceTree.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace {

std::filesystem::path DefaultsFile() { return engine::testing::SourceTree() / "tools" / "level" / "defaults.json"; }

// What a component of the same class holds when it has just been added, described like `c`.
std::string FreshDescription(engine::testing::TestWorld& w, const ComponentClass& cls) {
    SceneObject& fresh = w.Create("Fresh " + cls.shortName);
    fresh.SetActive(false);
    return ObjectDump::Describe(cls.create(fresh));
}

}  // namespace

// The level generator leaves a field out of the level files when it equals the value that
// tools/level/defaults.json lists for it, so the levels only mean what they say while that list
// holds what a new component really has. The list is a scene file of inactive objects: loaded the
// way a level is, every listed component must describe exactly like one just added.
TEST(LevelGeneratorDefaultsTest, TheListedDefaultsAreWhatANewComponentHolds) {
    engine::testing::TestWorld w;
    const auto roots = SceneLoader::Load(DefaultsFile());
    ASSERT_EQ(roots.size(), 1u);
    const Transform& holder = roots[0]->GetTransform();
    ASSERT_GT(holder.ChildCount(), 0u);
    for (std::size_t i = 0; i < holder.ChildCount(); ++i) {
        const SceneObject& entry = holder.GetChild(i).Owner();
        ASSERT_EQ(entry.ComponentCount(), 2u) << "'" << entry.Name() << "' should list one component";
        const Component& listed = entry.ComponentAt(1);
        const ComponentClass* cls = ComponentRegistry::Of(listed);
        ASSERT_TRUE(cls != nullptr && cls->create != nullptr) << entry.Name();
        EXPECT_EQ(ObjectDump::Describe(listed), FreshDescription(w, *cls))
            << "tools/level/defaults.json no longer lists the defaults of " << cls->shortName
            << ": write the new component's fields there (the second text), then run "
               "tools/level/make_level.py and commit what it writes";
    }

    // The comparison sees a single changed value.
    const auto changed = SceneLoader::LoadText(
        R"({"objects": [{"active": false, "components": [{"type": "AudioSource", "fields": {"_volume": 0.5}}]}]})",
        "changed.json");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_NE(ObjectDump::Describe(changed[0]->ComponentAt(1)),
              FreshDescription(w, *ComponentRegistry::Find("AudioSource")));
    EXPECT_EQ(w.CountLogs(LogType::Error) + w.CountLogs(LogType::Exception), 0u)
        << ::testing::PrintToString(w.Messages());
}
