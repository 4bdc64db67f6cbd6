#include "library/pool/Pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/testing/TestWorld.h"
#include "library/pool/PoolItem.h"
#include "library/pool/PoolItemPreloader.h"
#include "library/pool/SerializedPoolItem.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;
using engine::testing::TestWorld;
using library::IPoolItem;
using library::Pool;

// Writes down every activation step, with whether the pool was preloading at the time.
std::vector<std::string> gSteps;

class CountingItem : public library::PoolItem {
public:
    int32_t marker = 0;  // what ApplyUpdate writes
    void OnSpawn() override {
        gSteps.push_back(std::string("spawn ") + (Pool::Instance().IsPreloading() ? "preloading" : "live"));
        PoolItem::OnSpawn();
    }
    void OnUnspawn() override {
        gSteps.push_back(std::string("unspawn ") + (Pool::Instance().IsPreloading() ? "preloading" : "live"));
        PoolItem::OnUnspawn();
    }
};

class PoolTest : public ::testing::Test {
protected:
    void SetUp() override { gSteps.clear(); }

    // An original with a child, placed off the origin; inactive originals are the usual case.
    CountingItem& MakeOriginal(bool active = true) {
        SceneObject& o = w.Create("Effect");
        o.GetTransform().SetPosition({1, 2, 3});
        w.Create("Spark", &o.GetTransform());
        auto& item = o.AddComponent<CountingItem>();
        o.SetActive(active);
        return item;
    }
    Pool& P() { return Pool::Instance(); }

    TestWorld w;
};

TEST_F(PoolTest, AReturnedCopyIsHandedOutAgainAndTheOriginalIsNeverHandedOut) {
    CountingItem& original = MakeOriginal(false);
    CountingItem& first = P().Spawn(original);
    EXPECT_NE(&first, &original);
    EXPECT_EQ(first.Original(), &original);
    EXPECT_FALSE(first.IsOriginal());
    EXPECT_TRUE(original.IsOriginalOf(first));
    EXPECT_TRUE(first.Owner().ActiveSelf());
    EXPECT_FALSE(first.AvailableAtPool());
    // The whole object was cloned, child included.
    EXPECT_EQ(first.GetTransform().ChildCount(), 1u);

    P().Unspawn(first);
    EXPECT_TRUE(first.AvailableAtPool());
    EXPECT_FALSE(first.Owner().ActiveSelf());
    P().Unspawn(first);  // a second give-back is harmless
    EXPECT_EQ(P().PooledCount(original), 1u);

    CountingItem& again = P().Spawn(original);
    EXPECT_EQ(&again, &first);
    EXPECT_EQ(P().CopyCount(original), 1u);
    EXPECT_EQ(P().PooledCount(original), 0u);

    // The stack hands out the copy given back last.
    CountingItem& second = P().Spawn(original);
    P().Unspawn(again);
    P().Unspawn(second);
    EXPECT_EQ(&P().Spawn(original), &second);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"spawn live", "unspawn live", "spawn live", "spawn live",
                                                "unspawn live", "unspawn live", "spawn live"}));
}

// Each form, for a fresh clone and for a copy that comes back from the pool after it was left
// under another parent at (7, 7, 7) there. Only the position forms place a reused copy anew; the
// parent forms reparent it from where it was left.
TEST_F(PoolTest, EachSpawnFormPlacesNewAndReusedCopies) {
    SceneObject& holder = w.Create("Holder");
    holder.GetTransform().SetPosition({10, 0, 0});
    SceneObject& elsewhere = w.Create("Elsewhere");
    elsewhere.GetTransform().SetPosition({-50, 0, 0});
    const Quaternion turned = Quaternion::Euler(0, 90, 0);

    struct Placement {
        Vector3 position;  // world
        Vector3 localPosition;
        const SceneObject* parent;
    };
    struct Case {
        const char* form;
        Placement fresh, reused;
    };
    const Case cases[] = {
        // A clone is where the original is; a reused copy stays where it was left.
        {"plain", {{1, 2, 3}, {1, 2, 3}, nullptr}, {{-43, 7, 7}, {7, 7, 7}, &elsewhere}},
        {"parent, local placement kept", {{11, 2, 3}, {1, 2, 3}, &holder}, {{17, 7, 7}, {7, 7, 7}, &holder}},
        {"parent, world placement kept", {{1, 2, 3}, {-9, 2, 3}, &holder}, {{-43, 7, 7}, {-53, 7, 7}, &holder}},
        {"position", {{5, 5, 5}, {5, 5, 5}, nullptr}, {{5, 5, 5}, {55, 5, 5}, &elsewhere}},
        {"position and parent", {{5, 5, 5}, {-5, 5, 5}, &holder}, {{5, 5, 5}, {-5, 5, 5}, &holder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        CountingItem& original = MakeOriginal(false);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round == 0 ? "new clone" : "reused copy");
            const Placement& expected = round == 0 ? c.fresh : c.reused;
            const std::string form = c.form;
            CountingItem* copy = nullptr;
            if (form == "plain")
                copy = &P().Spawn(original);
            else if (form == "parent, local placement kept")
                copy = &P().Spawn(original, &holder.GetTransform(), false);
            else if (form == "parent, world placement kept")
                copy = &P().Spawn(original, &holder.GetTransform(), true);
            else if (form == "position")
                copy = &P().Spawn(original, Vector3(5, 5, 5), turned);
            else
                copy = &P().Spawn(original, Vector3(5, 5, 5), turned, &holder.GetTransform(), true);
            engine::Transform& t = copy->GetTransform();
            const engine::Transform* parent = t.Parent();
            EXPECT_EQ(parent != nullptr ? &parent->Owner() : nullptr, expected.parent);
            EXPECT_TRUE(t.Position() == expected.position)
                << t.Position().x << " " << t.Position().y << " " << t.Position().z;
            EXPECT_TRUE(t.LocalPosition() == expected.localPosition)
                << t.LocalPosition().x << " " << t.LocalPosition().y << " " << t.LocalPosition().z;
            if (form.starts_with("position")) {
                EXPECT_GT(Quaternion::Dot(t.Rotation(), turned), 0.9999f);
            }
            EXPECT_TRUE(copy->Owner().ActiveInHierarchy());
            P().Unspawn(*copy);
            t.SetParent(&elsewhere.GetTransform(), false);
            t.SetLocalPosition({7, 7, 7});
        }
        EXPECT_EQ(P().CopyCount(original), 1u);
    }
}

TEST_F(PoolTest, PreloadFillsUpToTheCapAndRunsTheActivationStepsOnlyWhenForced) {
    struct Case {
        int32_t count;
        bool forceActivate;
        int32_t maxCumulation;
        std::size_t afterFirst, afterSecond;
    };
    const Case cases[] = {
        {5, false, 3, 3, 3},    // the cap counts the copies already waiting
        {5, false, -1, 5, 10},  // without a cap every call makes count copies
        {5, false, 0, 5, 10},   // below 1 is no cap
        {2, false, 6, 2, 4},    // the count limits before the cap does
        {0, false, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.count << ", " << c.maxCumulation);
        CountingItem& original = MakeOriginal(false);
        P().Preload(original, c.count, c.forceActivate, c.maxCumulation);
        EXPECT_EQ(P().PooledCount(original), c.afterFirst);
        P().Preload(original, c.count, c.forceActivate, c.maxCumulation);
        EXPECT_EQ(P().PooledCount(original), c.afterSecond);
        EXPECT_EQ(P().CopyCount(original), c.afterSecond);
        EXPECT_TRUE(P().HasSubPool(original));
    }
    // Unforced: only the deactivation ran, and it ran while preloading.
    EXPECT_EQ(gSteps.size(), 3u + 10 + 10 + 4);
    for (const std::string& step : gSteps) EXPECT_EQ(step, "unspawn preloading");

    gSteps.clear();
    CountingItem& original = MakeOriginal(false);
    P().Preload(original, 2, true, -1);
    EXPECT_EQ(gSteps, (std::vector<std::string>{"spawn preloading", "unspawn preloading", "spawn preloading",
                                                "unspawn preloading"}));
    EXPECT_FALSE(P().IsPreloading());
    // Preloaded copies wait inactive and are handed out like returned ones.
    CountingItem& copy = P().Spawn(original);
    EXPECT_TRUE(copy.Owner().ActiveSelf());
    EXPECT_EQ(P().CopyCount(original), 2u);
}

TEST_F(PoolTest, AnUnspawnedOriginalIsQueuedAndDestroyedNotPooled) {
    CountingItem& placed = MakeOriginal(true);  // an effect placed straight in the scene
    engine::Ref<SceneObject> object(&placed.Owner());
    P().Unspawn(placed);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(P().UnspawnedOriginalCount(), 1u);
    EXPECT_FALSE(P().HasSubPool(placed));
    w.Step();
    EXPECT_TRUE(object);  // nothing destroys it until asked

    P().DestroyAllUnspawnedOriginals();
    EXPECT_EQ(P().UnspawnedOriginalCount(), 0u);
    w.Step();
    EXPECT_FALSE(object);
}

TEST_F(PoolTest, TheSweepDropsAGoneOriginalsWaitingCopiesAFrameLaterAndQueuesItsCopiesStillOut) {
    CountingItem& original = MakeOriginal(false);
    CountingItem& out = P().Spawn(original);
    P().Preload(original, 2, false, -1);
    engine::Ref<SceneObject> outObject(&out.Owner());
    std::vector<engine::Ref<SceneObject>> waiting;
    for (int i = 0; i < 2; ++i) {
        CountingItem& c = P().Spawn(original);
        waiting.emplace_back(&c.Owner());
    }
    for (auto& ref : waiting) P().Unspawn(*ref->GetComponent<CountingItem>());

    // A second original that lives on keeps its sub-pool.
    CountingItem& kept = MakeOriginal(false);
    P().Preload(kept, 1, false, -1);

    engine::Object::Destroy(original.Owner());
    P().DestroyAllUnspawnedOriginals();
    // The original's destruction takes effect at the end of this frame; the sweep runs in the next.
    w.Step();
    EXPECT_EQ(P().SubPoolCount(), 2u);
    for (auto& ref : waiting) EXPECT_TRUE(ref);
    w.Step();
    w.Step();
    EXPECT_EQ(P().SubPoolCount(), 1u);
    EXPECT_TRUE(P().HasSubPool(kept));
    for (auto& ref : waiting) EXPECT_FALSE(ref);
    ASSERT_TRUE(outObject);  // the copy still out lives on

    // It has no one to go back to: given back, it is queued like an original.
    CountingItem& orphan = *outObject->GetComponent<CountingItem>();
    EXPECT_TRUE(orphan.IsOriginal());
    P().Unspawn(orphan);
    EXPECT_FALSE(orphan.Owner().ActiveSelf());
    EXPECT_EQ(P().UnspawnedOriginalCount(), 1u);
    P().DestroyAllUnspawnedOriginals();
    w.Step();
    EXPECT_FALSE(outObject);
}

TEST_F(PoolTest, ApplyUpdateReachesTheOriginalFirstThenEveryCopyInCreationOrder) {
    CountingItem& original = MakeOriginal(false);
    CountingItem& a = P().Spawn(original);
    CountingItem& b = P().Spawn(original);
    P().Unspawn(a);  // waiting or out makes no difference
    std::vector<const CountingItem*> order;
    int32_t next = 0;
    P().ApplyUpdate(original, [&](CountingItem& item) {
        order.push_back(&item);
        item.marker = ++next;
    });
    EXPECT_EQ(order, (std::vector<const CountingItem*>{&original, &a, &b}));
    EXPECT_EQ(b.marker, 3);

    // An original without a sub-pool gets the change alone.
    CountingItem& lone = MakeOriginal(false);
    int calls = 0;
    P().ApplyUpdate(lone, [&](CountingItem&) { ++calls; });
    EXPECT_EQ(calls, 1);
}

TEST_F(PoolTest, DestroyAllCopiesTakesEveryCopyAndForgetsTheSubPools) {
    CountingItem& original = MakeOriginal(false);
    engine::Ref<SceneObject> out(&P().Spawn(original).Owner());
    P().Preload(original, 1, false, -1);
    engine::Ref<SceneObject> waiting(&P().Spawn(original).Owner());
    P().Unspawn(*waiting->GetComponent<CountingItem>());
    P().DestroyAllCopies();
    EXPECT_EQ(P().SubPoolCount(), 0u);
    w.Step();
    EXPECT_FALSE(out);
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(original.IsAlive());
    // The next spawn starts a sub-pool afresh.
    P().Spawn(original);
    EXPECT_EQ(P().CopyCount(original), 1u);
}

TEST_F(PoolTest, ACopyDestroyedBehindThePoolsBackIsSkippedNotHandedOut) {
    CountingItem& original = MakeOriginal(false);
    P().Preload(original, 2, false, -1);
    CountingItem& top = P().Spawn(original);
    P().Unspawn(top);
    engine::Object::Destroy(top.Owner());
    w.Step();
    CountingItem& next = P().Spawn(original);
    EXPECT_TRUE(next.IsAlive());
    EXPECT_NE(&next, &top);
    EXPECT_EQ(P().PooledCount(original), 0u);
}

TEST_F(PoolTest, AnItemGivenBackWithoutAPoolDoesNotMakeOne) {
    CountingItem& item = MakeOriginal(true);
    ASSERT_FALSE(Pool::HasInstance());
    item.Unspawn();
    EXPECT_FALSE(Pool::HasInstance());
    EXPECT_TRUE(item.Owner().ActiveSelf());
    // Spawning through the item does make the pool, known as [POOL].
    IPoolItem& copy = item.Spawn();
    EXPECT_TRUE(Pool::HasInstance());
    EXPECT_EQ(Pool::Instance().Owner().Name(), "[POOL]");
    EXPECT_EQ(copy.Original(), &item);
}

// The preloader from a scene file: its lines, both kinds, then it removes itself.
std::string PreloaderScene(bool withPool) {
    return std::string(R"({"version": 1, "objects": [)") +
           (withPool ? R"({"name": "[POOL]", "components": [{"type": "Pool"}]},)" : "") +
           R"(
        {"name": "Popup", "active": false, "components": [{"type": "CountingItem", "id": "popup"}]},
        {"name": "Spark", "active": false, "components": [{"type": "SerializedPoolItem", "id": "spark"}]},
        {"name": "Preloader", "components": [{"type": "PoolItemPreloader", "fields": {
            "_items": [{"Original": "popup", "Count": 3, "ForceActivate": true},
                       {"Original": "popup", "Count": 5, "MaxCumulation": 4},
                       {"Original": null, "Count": 2}],
            "_serializedItems": [{"Original": "spark", "Count": 2}]}}]}]})";
}

TEST_F(PoolTest, ThePreloaderFillsTheListedSubPoolsAndRemovesItself) {
    engine::SceneLoader::LoadText(PreloaderScene(true), "preload.json");
    SceneObject* preloader = w.GetWorld().FindObject("Preloader");
    ASSERT_NE(preloader, nullptr);
    w.Step();
    auto* popup = w.GetWorld().FindObject("Popup")->GetComponent<CountingItem>();
    auto* spark = w.GetWorld().FindObject("Spark")->GetComponent<library::SerializedPoolItem>();
    EXPECT_EQ(P().PooledCount(*popup), 4u);  // 3, then one more up to the cap of 4
    EXPECT_EQ(P().PooledCount(*spark), 2u);
    // Forced activation for the first line's three copies only.
    EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), "spawn preloading"), 3);
    EXPECT_TRUE(w.HasLogContaining("line 2 has no Original"));
    EXPECT_EQ(preloader->GetComponent<library::PoolItemPreloader>(), nullptr);
}

TEST_F(PoolTest, WithoutAPoolThePreloaderPreloadsNothingAndMakesNoPool) {
    engine::SceneLoader::LoadText(PreloaderScene(false), "preload.json");
    SceneObject* preloader = w.GetWorld().FindObject("Preloader");
    w.Step();
    EXPECT_FALSE(Pool::HasInstance());
    EXPECT_TRUE(gSteps.empty());
    EXPECT_EQ(preloader->GetComponent<library::PoolItemPreloader>(), nullptr);
}

}  // namespace

GR_REGISTER_COMPONENT(CountingItem);
