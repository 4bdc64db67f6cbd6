/*
 * Tests how a singleton service is found, made, replaced and carried across scenes, using small
 * service classes that each set a different mix of options and overrides. The first Instance()
 * call settles on one copy: a live one from the scene, a new object, a clone of a template, or the
 * template's own component. Later calls return that same copy until it is destroyed. The OnAwake
 * overrides bump counters in one shared struct, so a test can tell a repeated set-up from a
 * repeated lookup. The fixture clears those counters and points the asset root at the test content
 * before each test.
 */
#include "library/core/Singleton.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/base/Errors.h"
#include "engine/content/AssetDirectory.h"
#include "engine/content/Resources.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/testing/SourceTree.h"
#include "engine/testing/TestWorld.h"

using namespace engine;
using library::Singleton;
using library::SingletonOptions;

namespace {

// How often each class's set-up ran.
struct Awakes {
    int plain = 0, named = 0, game = 0, resources = 0, surviving = 0, ads = 0, notify = 0, sleeping = 0;
};
// Shared by the tests of the whole process, so SetUp has to clear it; otherwise counts would carry
// over from one test to the next.
Awakes gAwakes;

// Declares no options, so its object is named after the class, upper-cased and in brackets.
class PlainService : public Singleton<PlainService> {
public:
    void OnAwake() override { ++gAwakes.plain; }
};

class NamedService : public Singleton<NamedService> {
public:
    // The name is upper-cased and bracketed for both the object and the resource path. With false
    // as the second value no template is loaded: a new object is made, although the path can still
    // be asked for.
    static constexpr SingletonOptions Options{"named-svc", false};
    void OnAwake() override { ++gAwakes.named; }
};

class TemplateGame : public Singleton<TemplateGame> {
public:
    // True as the second value makes the instance come from the template at
    // "Templates/[TEST-GAME]".
    static constexpr SingletonOptions Options{"TEST-GAME", true};
    // Starts at 0, so the 42 the test reads can only have come from the template's data.
    int32_t value = 0;
    void OnAwake() override { ++gAwakes.game; }
    static void DeclareFields(Declaration<TemplateGame>& d) { d.Field("value", &TemplateGame::value); }
};

class TemplateResources : public Singleton<TemplateResources> {
public:
    static constexpr SingletonOptions Options{"TEST-RESOURCES", true};
    // Makes the component on the loaded template itself the instance, with no clone in the scene.
    bool DontInstantiate() const override { return true; }
    void OnAwake() override { ++gAwakes.resources; }
};

class SurvivingService : public Singleton<SurvivingService> {
public:
    bool UseDontDestroyOnLoad() const override { return true; }
    void OnAwake() override { ++gAwakes.surviving; }
};

// An abstract service served by a concrete class that its template carries.
class AdsService : public Singleton<AdsService> {
public:
    static constexpr SingletonOptions Options{"TEST-ADS", true};
    bool UseDontDestroyOnLoad() const override { return true; }
    virtual std::string Show() = 0;
};
// Being a Singleton of AdsService and not of its own type, it is what AdsService::Instance()
// returns, as a reference to the abstract class.
class DummyAdsService : public AdsService {
public:
    void OnAwake() override { ++gAwakes.ads; }
    std::string Show() override { return "shown"; }
};

// The options of an abstract base apply to the concrete class it is a singleton of.
class AndroidLike;
// AndroidLike inherits Options from here, so looking the options up on the concrete class finds
// them without a second declaration.
class NotifyBase : public Singleton<AndroidLike> {
public:
    static constexpr SingletonOptions Options{"TEST-NOTIFY", false};
};
class AndroidLike : public NotifyBase {
public:
    void OnAwake() override { ++gAwakes.notify; }
};

class MissingTemplate : public Singleton<MissingTemplate> {
public:
    static constexpr SingletonOptions Options{"TEST-MISSING", true};
};

// Its template's root is inactive, so the clone's creation hook cannot set it up.
class SleepingGame : public Singleton<SleepingGame> {
public:
    static constexpr SingletonOptions Options{"TEST-SLEEPING", true};
    void OnAwake() override { ++gAwakes.sleeping; }
};

// Has no part in the singleton rules; it shows that other components on a duplicate's object are
// destroyed too.
class Bystander : public Component {};

// These classes take part in templates, whose text names components by type. Services that are
// only added in code, such as PlainService, need no entry.
GR_REGISTER_COMPONENT(TemplateGame);
GR_REGISTER_COMPONENT(TemplateResources);
GR_REGISTER_COMPONENT(AdsService);
GR_REGISTER_COMPONENT(DummyAdsService);
GR_REGISTER_COMPONENT(SleepingGame);

std::filesystem::path FixtureRoot() { return engine::testing::SourceTree() / "tests" / "fixtures" / "content"; }

class SingletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the first Instance() call, since template paths are resolved below this
        // root.
        AssetDirectory::SetRoot(FixtureRoot());
        gAwakes = {};
    }
    void TearDown() override { AssetDirectory::ResetRoot(); }

    // Walks the whole world and not just the active scene, so loaded template prototypes are
    // counted as well.
    std::size_t CountNamed(std::string_view name) {
        std::size_t n = 0;
        World& w = world.GetWorld();
        for (std::size_t i = 0; i < w.ObjectCount(); ++i) n += w.ObjectAt(i).Name() == name ? 1 : 0;
        return n;
    }

    engine::testing::TestWorld world;
};

TEST_F(SingletonTest, MakesANewObjectNamedAfterTheClassOrItsOptions) {
    EXPECT_FALSE(PlainService::HasInstance());
    PlainService& p = PlainService::Instance();
    EXPECT_EQ(p.Owner().Name(), "[PLAINSERVICE]");
    EXPECT_TRUE(PlainService::HasInstance());
    EXPECT_EQ(&PlainService::Instance(), &p);
    EXPECT_EQ(gAwakes.plain, 1);
    EXPECT_EQ(CountNamed("[PLAINSERVICE]"), 1u);

    EXPECT_EQ(NamedService::Instance().Owner().Name(), "[NAMED-SVC]");
    EXPECT_EQ(NamedService::ResourcePath(), "Templates/[NAMED-SVC]");
    EXPECT_EQ(AndroidLike::Instance().Owner().Name(), "[TEST-NOTIFY]");
    EXPECT_EQ(gAwakes.notify, 1);
}

TEST_F(SingletonTest, HasInstanceNeverCreates) {
    EXPECT_FALSE(PlainService::HasInstance());
    EXPECT_FALSE(PlainService::HasInstance());
    EXPECT_EQ(CountNamed("[PLAINSERVICE]"), 0u);
    EXPECT_EQ(gAwakes.plain, 0);
}

TEST_F(SingletonTest, FindsTheScenesCopyAndSetsItUpBeforeItsCreationHook) {
    World& w = world.GetWorld();
    w.BeginActivationBatch();  // as while a scene loads: the copy's creation hook waits
    SceneObject& holder = world.Create("Services");
    PlainService& copy = holder.AddComponent<PlainService>();
    // Still 0 shows that the hook is waiting, so the count of 1 below comes from Instance()
    // setting the copy up itself.
    EXPECT_EQ(gAwakes.plain, 0);
    EXPECT_EQ(&PlainService::Instance(), &copy);
    EXPECT_EQ(gAwakes.plain, 1);
    w.EndActivationBatch();  // the hook finds it already the instance
    EXPECT_EQ(gAwakes.plain, 1);
    EXPECT_TRUE(holder.IsAlive());
    EXPECT_EQ(CountNamed("[PLAINSERVICE]"), 0u);
}

TEST_F(SingletonTest, AnInactiveCopyIsNotFound) {
    SceneObject& sleeping = world.Create("Sleeping");
    // Switched off before the component is added, so the copy's creation hook does not run and
    // cannot claim the instance.
    sleeping.SetActive(false);
    sleeping.AddComponent<PlainService>();
    PlainService& p = PlainService::Instance();
    EXPECT_NE(&p.Owner(), &sleeping);
    EXPECT_EQ(p.Owner().Name(), "[PLAINSERVICE]");
}

TEST_F(SingletonTest, ClonesTheTemplateOnce) {
    TemplateGame& g = TemplateGame::Instance();
    EXPECT_EQ(g.value, 42);
    EXPECT_EQ(g.Owner().Name(), "Test Game");
    EXPECT_TRUE(g.Owner().ActiveInHierarchy());  // the clone, not the prototype
    EXPECT_NE(&g, Resources::Load("Templates/[TEST-GAME]")->GetComponent<TemplateGame>());
    EXPECT_EQ(&TemplateGame::Instance(), &g);
    EXPECT_EQ(gAwakes.game, 1);
    EXPECT_EQ(CountNamed("Test Game"), 2u);  // the prototype and one clone
}

TEST_F(SingletonTest, DontInstantiateUsesTheTemplatesOwnComponent) {
    TemplateResources& r = TemplateResources::Instance();
    EXPECT_EQ(&r, Resources::Load("Templates/[TEST-RESOURCES]")->GetComponent<TemplateResources>());
    EXPECT_EQ(&TemplateResources::Instance(), &r);
    EXPECT_EQ(gAwakes.resources, 1);
    EXPECT_EQ(CountNamed("Test Resources"), 1u);  // no clone
    // The one object counted above is the prototype, which lives outside the active scene.
    EXPECT_EQ(world.GetWorld().ActiveScene().Find("Test Resources"), nullptr);
}

TEST_F(SingletonTest, AnInactiveTemplatesCloneIsStillSetUp) {
    SleepingGame& s = SleepingGame::Instance();
    // The clone keeps the template's inactive state, so the single set-up counted next was run by
    // Instance() and not by the creation hook.
    EXPECT_FALSE(s.Owner().ActiveSelf());
    EXPECT_EQ(gAwakes.sleeping, 1);
    s.Owner().SetActive(true);  // its creation hook now finds it already the instance
    EXPECT_EQ(gAwakes.sleeping, 1);
    EXPECT_EQ(&SleepingGame::Instance(), &s);
}

TEST_F(SingletonTest, ASecondCopyGoesAtOnceWithItsWholeObject) {
    PlainService& first = PlainService::Instance();
    SceneObject& dup = world.Create("Duplicate");
    SceneObject& child = world.Create("Child", &dup.GetTransform());
    Bystander& other = dup.AddComponent<Bystander>();
    // Has to be the last thing added: on an active object the creation hook runs inside this call,
    // finds the first instance and destroys the whole object, child included.
    PlainService& second = dup.AddComponent<PlainService>();
    EXPECT_FALSE(dup.IsAlive());
    EXPECT_FALSE(child.IsAlive());
    EXPECT_FALSE(other.IsAlive());
    EXPECT_FALSE(second.IsAlive());
    EXPECT_EQ(&PlainService::Instance(), &first);
    EXPECT_EQ(gAwakes.plain, 1);
    EXPECT_FALSE(first.IsNotTheSingletonInstance());
}

TEST_F(SingletonTest, ADestroyedInstanceIsLookedUpAgain) {
    PlainService& first = PlainService::Instance();
    // Destroyed at once, so the very next line can already see that the instance is gone.
    Object::DestroyImmediate(first.Owner());
    EXPECT_FALSE(PlainService::HasInstance());
    PlainService& again = PlainService::Instance();
    EXPECT_NE(&again, &first);
    EXPECT_EQ(gAwakes.plain, 2);
}

TEST_F(SingletonTest, SurvivorsOutliveSceneLoadsAndNewCopiesGiveWay) {
    World& w = world.GetWorld();
    // Loading this scene brings a rival copy of each service: the surviving one must lose to the
    // existing instance, the plain one must replace it.
    w.SetBuildScenes({SceneDefinition{"Level", [](Scene&) {
                                          SceneObject::Create("Level Services").AddComponent<SurvivingService>();
                                          SceneObject::Create("Level Plain").AddComponent<PlainService>();
                                      }}});
    SurvivingService& survivor = SurvivingService::Instance();
    AdsService& ads = AdsService::Instance();
    EXPECT_EQ(ads.Show(), "shown");
    EXPECT_EQ(&survivor.Owner().GetScene(), &w.SurvivorScene());
    // Gives the old scene a PlainService before the load, which accounts for the first of the two
    // set-ups counted at the end.
    PlainService::Instance();

    w.LoadSceneNow(0);
    EXPECT_TRUE(survivor.IsAlive());
    EXPECT_EQ(&SurvivingService::Instance(), &survivor);
    EXPECT_EQ(w.ActiveScene().Find("Level Services"), nullptr);  // the newcomer destroyed itself
    // Still 1: the newcomer gave way before its own OnAwake could run.
    EXPECT_EQ(gAwakes.surviving, 1);
    EXPECT_EQ(&AdsService::Instance(), &ads);
    EXPECT_EQ(gAwakes.ads, 1);
    // A service of the old scene went with it; the new scene's copy took over.
    EXPECT_EQ(PlainService::Instance().Owner().Name(), "Level Plain");
    EXPECT_EQ(gAwakes.plain, 2);
}

TEST_F(SingletonTest, AServiceBelowARootTakesItsRootAlong) {
    SceneObject& root = world.Create("Root");
    SceneObject& below = world.Create("Below", &root.GetTransform());
    // No Instance() call is needed: adding the component to an active object sets it up, and that
    // moves the topmost parent with everything below it.
    below.AddComponent<SurvivingService>();
    EXPECT_EQ(&root.GetScene(), &world.GetWorld().SurvivorScene());
}

TEST_F(SingletonTest, AMissingTemplateNamesThePath) {
    try {
        MissingTemplate::Instance();
        FAIL();
    } catch (const InvalidOperationError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("'Templates/[TEST-MISSING]'"), std::string::npos) << what;
        EXPECT_NE(what.find("resources/Templates/[TEST-MISSING].json does not exist"), std::string::npos) << what;
    }
    // A failed creation leaves no half-made instance behind.
    EXPECT_FALSE(MissingTemplate::HasInstance());
}

}  // namespace
