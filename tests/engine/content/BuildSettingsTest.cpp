/*
 * Checks how build settings text is read, how mistakes in it are reported, and what ApplyTo then
 * installs: the application version, the layer names, the collision matrix and the world's scene
 * list. Rejected texts are a table of parameters, each with the place and message its ParseError
 * must carry. The later tests read the game's own build.json and check how the assets folder is
 * chosen. Layer settings and the environment variable are shared by the whole process, so tests
 * that change them put them back.
 */
#include "engine/content/BuildSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "ContentFixture.h"
#include "engine/base/Errors.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"

using namespace engine;
using namespace contenttest;

namespace {

// Applying build settings installs their layer table, which is process-wide: put it back after.
class BuildSettingsTest : public ContentTest {
protected:
    void TearDown() override {
        Physics::ResetSettings();
        ContentTest::TearDown();
    }
};

TEST_F(BuildSettingsTest, ReadsTheBuildAndHandsTheScenesToTheWorld) {
    const BuildSettings& s = BuildSettings::Current();
    EXPECT_EQ(s.Version(), "2.5.0");
    EXPECT_EQ(s.StoreUrl(), "https://store.example/app");
    EXPECT_EQ(s.TermsOfServiceUrl(), "https://example.com/terms");
    EXPECT_EQ(s.PrivacyPolicyUrl(), "https://example.com/privacy");
    EXPECT_EQ(s.LayerIndex("Track"), 9);
    // An unknown name gives -1 instead of an error, which is what the game's layer check further
    // down relies on.
    EXPECT_EQ(s.LayerIndex("Nope"), -1);
    EXPECT_EQ(s.LayerName(9), "Track");

    World& w = world.GetWorld();
    s.ApplyTo(w);
    EXPECT_EQ(Application::Version(), "2.5.0");
    EXPECT_EQ(Application::IsDevelopmentBuild(), BuiltAsDevelopmentBuild());  // not the file's to say
    EXPECT_EQ(LayerMask::NameToLayer("Track"), 9);
    EXPECT_EQ(LayerMask::LayerToName(9), "Track");
    ASSERT_EQ(w.BuildSceneCount(), 2u);

    w.LoadSceneNow(0);
    EXPECT_EQ(w.ActiveScene().Name(), "Level");
    EXPECT_NE(w.FindObject("Pickup A"), nullptr);
    // Loaded while the first scene is active, so that the same pointer can be compared after that
    // scene has gone.
    Template* pickup = Resources::Load("Templates/Pickup");

    w.LoadScene(1);
    // LoadScene only requests the change, so the world is stepped before the new scene is looked
    // at. LoadSceneNow above has switched by the time it returns.
    world.Step();
    EXPECT_EQ(w.ActiveScene().Name(), "Second");
    EXPECT_EQ(w.ActiveScene().BuildIndex(), 1);
    EXPECT_NE(w.FindObject("Second Root"), nullptr);
    EXPECT_EQ(w.FindObject("Pickup A"), nullptr);
    // Templates outlive scene loads, and their prototypes are never taken for live objects.
    EXPECT_EQ(Resources::Load("Templates/Pickup"), pickup);
    EXPECT_TRUE(pickup->IsLoaded());
    EXPECT_EQ(w.FindObject(pickup->Root().Name()), nullptr);
    // Shows that the template does not outlive the load by sitting among the world's surviving
    // objects.
    EXPECT_EQ(w.SurvivorScene().RootCount(), 0u);
}

TEST_F(BuildSettingsTest, ABadSceneInTheBuildLoadsNothing) {
    World& w = world.GetWorld();
    // Making the definitions does not throw; the error comes out of LoadSceneNow.
    w.SetBuildScenes(SceneLoader::Definitions({"bad/fails_late.json"}));
    EXPECT_THROW(w.LoadSceneNow(0), ParseError);
    EXPECT_EQ(w.ActiveScene().RootCount(), 0u);
    // Component hooks write to the journal, so an empty one means that none ran before the load
    // failed.
    EXPECT_TRUE(Journal().empty());
}

struct BadSettings {
    const char* text;
    // Slash-separated path to the offending member or list element, compared in full; "/" is the
    // document itself.
    const char* location;
    // A fragment that must occur somewhere in the problem text, not the whole message.
    const char* problem;
};

class BadBuildSettings : public ::testing::TestWithParam<BadSettings> {};

TEST_P(BadBuildSettings, SayWhatIsWrongWhere) {
    try {
        BuildSettings::Parse(GetParam().text, "build.json");
        // Reached only when Parse accepts the bad text. An exception of another type is not caught
        // here and fails the test through the framework.
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_EQ(e.Source(), "build.json");
        EXPECT_EQ(e.Location(), GetParam().location) << e.what();
        EXPECT_NE(e.Problem().find(GetParam().problem), std::string::npos) << e.what();
    }
}

// Supplies the version and the three addresses, so that a case fails for its extra members and not
// for one of these. The argument must be a string literal, because it is joined to its neighbours
// at compile time, and it must not end in a comma, because the closing brace follows directly.
#define GR_SETTINGS(extra) \
    R"({"version": "1", "storeUrl": "s", "termsOfServiceUrl": "t", "privacyPolicyUrl": "p", )" extra "}"

// The location names the exact culprit. A reused layer index is reported at the second name, B,
// not at A. In the list ["A", "C"] the error is at element 1, so a layer naming itself at element
// 0 is accepted and only the unknown C is refused.
INSTANTIATE_TEST_SUITE_P(
    Content, BadBuildSettings,
    ::testing::Values(
        BadSettings{R"({"scenes": []})", "/", "the build settings have no \"version\""},
        BadSettings{GR_SETTINGS(R"("scenes": [3])"), "/scenes/0", "expected a scene path"},
        BadSettings{GR_SETTINGS(R"("scenes": [], "layers": {"UI": 40})"), "/layers/UI",
                    "expected a layer index 0 to 31"},
        BadSettings{GR_SETTINGS(R"("scenes": [], "layers": {"A": 3, "B": 3})"), "/layers/B",
                    "layer 3 is already named 'A'"},
        BadSettings{GR_SETTINGS(R"("scenes": [], "sceens": [])"), "/sceens", "unknown member 'sceens'"},
        BadSettings{GR_SETTINGS(R"("scenes": [], "developmentBuild": false)"), "/developmentBuild",
                    "a development build is the build option GR_DEVELOPMENT_BUILD"},
        BadSettings{GR_SETTINGS(R"("scenes": [], "layers": {"A": 3}, "ignoreCollisions": {"B": ["A"]})"),
                    "/ignoreCollisions/B", "there is no layer 'B'"},
        BadSettings{GR_SETTINGS(R"("scenes": [], "layers": {"A": 3}, "ignoreCollisions": {"A": ["A", "C"]})"),
                    "/ignoreCollisions/A/1", "expected the name of a layer"},
        BadSettings{GR_SETTINGS(R"("scenes": [], "layers": {"A": 3}, "ignoreCollisions": {"A": "all"})"),
                    "/ignoreCollisions/A", "expected a list of layer names or \"*\""}));

TEST_F(BuildSettingsTest, TheCollisionMatrixIsInstalledWholeEachTime) {
    const BuildSettings s =
        BuildSettings::Parse(GR_SETTINGS(R"("scenes": [], "layers": {"A": 3, "B": 4, "C": 7, "Ghost": 9},
                       "ignoreCollisions": {"A": ["B", "B"], "Ghost": "*"})"),
                             "build.json");
    EXPECT_EQ(s.IgnoredCollisions().size(), 5u);  // A-B once, Ghost with A, B, C and itself
    Physics::IgnoreLayerCollision(3, 7);          // left over from something else: applying starts afresh
    s.ApplyTo(world.GetWorld());
    // The file lists B under A, layers 3 and 4, but the question is asked as 4 and 3: a pair holds
    // in both directions.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(4, 3));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 7));
    // A layer ignores itself only when it is named in its own list or covered by "*", as Ghost is.
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(3, 3));
    for (int32_t other : {3, 4, 7, 9}) EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, other)) << other;
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 0));  // unnamed layers are not "every layer"
}

TEST(GameBuildSettings, NameEveryPhysicsLayerTheGameUses) {
    // Reads the real file from the source tree, so renaming or removing a layer there fails this
    // test.
    const BuildSettings s = BuildSettings::Load(SourceDir() / "assets" / "build.json");
    EXPECT_FALSE(s.Scenes().empty());
    EXPECT_FALSE(s.StoreUrl().empty());
    EXPECT_FALSE(s.TermsOfServiceUrl().empty());
    EXPECT_FALSE(s.PrivacyPolicyUrl().empty());
    for (const char* name : {"Default",
                             "TransparentFX",
                             "CharacterPhysic.Default",
                             "CharacterPhysic.PassCharacter",
                             "CharacterPhysic.PassCharacterPitObstacle",
                             "CharacterPhysic.PassPitObstacle",
                             "CharacterPhysic.PassLowObstacle",
                             "CharacterPhysic.PassAll",
                             "ObstaclePhysic.Pit",
                             "ObstaclePhysic.Low",
                             "ObstaclePhysic.High",
                             "HitEffectPhysic",
                             "FXPhysic",
                             "Environment.Reflection",
                             "UI",
                             "CharacterSight",
                             "CharacterHitEffectTrigger",
                             "Terrain.Ground",
                             "Terrain.Water",
                             "Decoration"})
        EXPECT_GE(s.LayerIndex(name), 0) << name;
    // Ragdoll and shard bodies never hit the runner they fly off.
    const auto fx = s.LayerIndex("FXPhysic"), runner = s.LayerIndex("CharacterPhysic.Default");
    const auto& ignored = s.IgnoredCollisions();
    // Ignored pairs are stored with the smaller index first, so the two are ordered before the
    // search. std::minmax returns references; building the pair of int32_t copies the values at
    // once.
    EXPECT_NE(std::find(ignored.begin(), ignored.end(), std::pair<int32_t, int32_t>(std::minmax(fx, runner))),
              ignored.end());
}

TEST(AssetDirectoryTest, TheEnvironmentNamesTheFolder) {
    AssetDirectory::ResetRoot();
    const char* before = std::getenv("GR_ASSETS_DIR");
    // Copied because the setenv below may invalidate the pointer that getenv returned.
    const std::string saved = before != nullptr ? before : "";
    setenv("GR_ASSETS_DIR", "/somewhere/assets", 1);
    // Each change of the variable is followed by ResetRoot, so that the next lookup works the
    // folder out again.
    AssetDirectory::ResetRoot();
    // The resource name passes through unchanged, brackets included; only the resources folder and
    // the .json ending are added around it.
    EXPECT_EQ(AssetDirectory::ResourceFile("Templates/[GAME]"), "/somewhere/assets/resources/Templates/[GAME].json");
    // An unset variable is restored by unsetting it, not by setting it to an empty text, which
    // would be a different state.
    if (before != nullptr)
        setenv("GR_ASSETS_DIR", saved.c_str(), 1);
    else
        unsetenv("GR_ASSETS_DIR");
    AssetDirectory::ResetRoot();
    // Without it, the repository's own assets folder.
    EXPECT_EQ(AssetDirectory::Root(), SourceDir() / "assets");
}

}  // namespace
