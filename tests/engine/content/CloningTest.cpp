/*
 * Clones small hierarchies and compares the copies with their originals: references, scene events,
 * activity, placement, transform class and inherited fields. Several tests share the hierarchy
 * from MakeOriginal, which empties the journal before returning so that later entries belong to
 * the test. The fixture's components help by recording their creation hooks and counting setter
 * calls, which shows how a clone was filled and not just what it holds.
 */
#include <gtest/gtest.h>

#include "ContentFixture.h"
#include "engine/base/Errors.h"
#include "engine/content/Cloner.h"
#include "engine/content/Resources.h"
#include "engine/core/Transform.h"

using namespace engine;
using namespace contenttest;

namespace {

class Cloning : public ContentTest {
protected:
    // root (Pickup) with children body (Spinner) and glow; the Pickup points at both, at an
    // object outside the hierarchy and at a template.
    SceneObject& MakeOriginal() {
        SceneObject& outside = world.Create("Outside");
        SceneObject& root = world.Create("Root");
        SceneObject& body = world.Create("Body", &root.GetTransform());
        SceneObject& glow = world.Create("Glow", &root.GetTransform());
        Spinner& spinner = body.AddComponent<Spinner>();
        spinner.speed = 45;
        Pickup& p = root.AddComponent<Pickup>();
        p.value = 8;
        p.glow = &glow;
        p.spinner = &spinner;
        p.anchor = &outside.GetTransform();
        p.targets = {Ref<SceneObject>(&body), Ref<SceneObject>(&outside)};
        // The two calls on onCollect carry a fixed argument or none, while AddHits on onValue
        // takes the value the event is raised with. Together they cover calls to a component and
        // to an object.
        p.onCollect.AddPersistentCall(spinner, "Hit");
        p.onCollect.AddPersistentCall(glow, "SetActive", ArgumentValue::Bool(false));
        p.onValue.AddPersistentCall(spinner, "AddHits");
        glow.SetActive(false);
        glow.SetActive(true);
        body.SetLayer(4);
        body.SetStatic(true);
        root.GetTransform().SetLocalPosition({1, 2, 3});
        // Creating the original ran its own hooks, which would otherwise mix with those of a
        // clone.
        Journal().clear();
        return root;
    }
};

TEST_F(Cloning, PointsInternalReferencesAtTheCloneAndKeepsTheOthers) {
    SceneObject& original = MakeOriginal();
    const Pickup& op = *original.GetComponent<Pickup>();
    SceneObject& clone = Cloner::Clone(original);
    const Pickup& cp = *clone.GetComponent<Pickup>();
    SceneObject& cloneBody = clone.GetTransform().Find("Body")->Owner();
    SceneObject& cloneGlow = clone.GetTransform().Find("Glow")->Owner();

    EXPECT_EQ(cp.value, 8);
    EXPECT_EQ(cp.glow.Get(), &cloneGlow);
    EXPECT_EQ(cp.spinner.Get(), cloneBody.GetComponent<Spinner>());
    EXPECT_EQ(cp.anchor.Get(), op.anchor.Get());  // outside: kept
    EXPECT_EQ(cp.targets[0].Get(), &cloneBody);
    // The same list holds one reference into the hierarchy and one out of it, so each element has
    // to be decided by itself.
    EXPECT_EQ(cp.targets[1].Get(), op.targets[1].Get());
    EXPECT_EQ(cloneBody.GetComponent<Spinner>()->speed, 45.0f);
    EXPECT_EQ(cloneBody.Layer(), 4);
    EXPECT_TRUE(cloneBody.IsStatic());
    EXPECT_EQ(clone.GetTransform().LocalPosition(), Vector3(1, 2, 3));

    // Scene events call the clone's own parts.
    Pickup& mutableClone = *clone.GetComponent<Pickup>();
    mutableClone.Collect();
    // Hit adds 1 and AddHits adds the pickup's value, 8. The original's count staying at 0 shows
    // that the copied calls were pointed at the clone's spinner.
    EXPECT_EQ(cloneBody.GetComponent<Spinner>()->hits, 1 + 8);
    EXPECT_FALSE(cloneGlow.ActiveSelf());
    EXPECT_EQ(original.GetTransform().Find("Body")->Owner().GetComponent<Spinner>()->hits, 0);
    EXPECT_TRUE(original.GetTransform().Find("Glow")->Owner().ActiveSelf());
}

TEST_F(Cloning, KeepsActivityAndRunsHooksOnceComplete) {
    SceneObject& original = MakeOriginal();
    original.GetTransform().Find("Glow")->Owner().SetActive(false);
    original.GetTransform().Find("Body")->Owner().GetComponent<Spinner>()->SetEnabled(false);
    // Drops anything the changes above recorded, leaving the clone's hooks alone in the journal.
    Journal().clear();

    // The hooks run inside Clone, the root's before the child's; the journal is read without
    // stepping the world.
    SceneObject& clone = Cloner::Clone(original);
    EXPECT_FALSE(clone.GetTransform().Find("Glow")->Owner().ActiveSelf());
    EXPECT_FALSE(clone.GetTransform().Find("Body")->Owner().GetComponent<Spinner>()->Enabled());
    // The creation hook saw the fields and the children.
    EXPECT_TRUE(clone.GetComponent<Pickup>()->sawGlowAtCreate);
    // Disabled components still get their creation hook; the inactive child none.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"Root.create", "Body.create"}));
}

TEST_F(Cloning, RuntimeListenersStayWithTheOriginal) {
    SceneObject& original = MakeOriginal();
    int heard = 0;
    original.GetComponent<Pickup>()->onCollect.AddListener([&] { ++heard; });
    SceneObject& clone = Cloner::Clone(original);
    // Listeners added in code are dropped, while both persistent calls on this event are copied.
    EXPECT_EQ(clone.GetComponent<Pickup>()->onCollect.ListenerCount(), 0u);
    EXPECT_EQ(clone.GetComponent<Pickup>()->onCollect.PersistentCallCount(), 2u);
    clone.GetComponent<Pickup>()->Collect();
    EXPECT_EQ(heard, 0);
}

TEST_F(Cloning, PlacesTheClone) {
    SceneObject& original = MakeOriginal();
    SceneObject& parent = world.Create("Parent");
    parent.GetTransform().SetPosition({10, 0, 0});

    // With only a parent given, the local position is kept, so the clone ends up at (11, 2, 3) in
    // the world.
    SceneObject& local = Cloner::Clone(original, &parent.GetTransform());
    EXPECT_EQ(local.GetTransform().Parent(), &parent.GetTransform());
    EXPECT_EQ(local.GetTransform().LocalPosition(), Vector3(1, 2, 3));

    // The flag keeps the world position instead, which makes the local one (-9, 2, 3) under a
    // parent at x = 10.
    SceneObject& kept = Cloner::Clone(original, &parent.GetTransform(), true);
    EXPECT_EQ(kept.GetTransform().Position(), Vector3(1, 2, 3));

    // An explicit position and rotation are taken in world space even with a parent; read as
    // local, the position would come out as (10, 5, 0).
    SceneObject& at = Cloner::Clone(original, Vector3(0, 5, 0), Quaternion::Euler({0, 90, 0}), &parent.GetTransform());
    EXPECT_EQ(at.GetTransform().Position(), Vector3(0, 5, 0));
    EXPECT_EQ(at.GetTransform().EulerAngles(), Vector3(0, 90, 0));

    // Cloning a component clones the object that owns it and returns the matching component of the
    // copy. Without a parent argument the copy has none, although Body itself sits under Root.
    Spinner& spinnerClone = Cloner::Clone(*original.GetTransform().Find("Body")->Owner().GetComponent<Spinner>());
    EXPECT_EQ(spinnerClone.speed, 45.0f);
    EXPECT_EQ(spinnerClone.Owner().GetTransform().Parent(), nullptr);
}

TEST_F(Cloning, RefusesAClassItCannotMakeAndMakesNothing) {
    SceneObject& original = MakeOriginal();
    original.GetTransform().Find("Glow")->Owner().AddComponent<Unregistered>();
    // Counted after the original is complete. The class that cannot be cloned sits on a child, so
    // an equal count at the end also rules out a half-built root being left behind.
    const std::size_t before = world.GetWorld().ObjectCount();
    try {
        Cloner::Clone(original);
        FAIL();
    } catch (const InvalidOperationError& e) {
        // The message names both the class and the object carrying it, so the culprit can be found
        // in a large hierarchy.
        EXPECT_NE(std::string(e.what()).find("Unregistered on 'Glow' cannot be cloned"), std::string::npos) << e.what();
    }
    EXPECT_EQ(world.GetWorld().ObjectCount(), before);
}

TEST_F(Cloning, KeepsTheTransformClassAndSetsPropertiesThroughSetters) {
    SceneObject& ui = Panel::CreateObject("UI", nullptr);
    // The cast holds because Panel::CreateObject gives the object a Panel as its transform.
    static_cast<Panel&>(ui.GetTransform()).SetSize({5, 6});
    Panel::CreateObject("Child", &ui.GetTransform());
    Spinner& s = ui.AddComponent<Spinner>();
    s.SetLevel(4);
    SceneObject& clone = Cloner::Clone(ui);
    auto* panel = dynamic_cast<Panel*>(&clone.GetTransform());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Size(), Vector2(5, 6));
    // Zero would mean that the size was written past the setter, and two that it was set twice.
    // The level below is checked in the same way.
    EXPECT_EQ(panel->setCount, 1);
    EXPECT_NE(dynamic_cast<Panel*>(clone.GetTransform().Find("Child")), nullptr);
    EXPECT_EQ(clone.GetComponent<Spinner>()->level, 4);
    EXPECT_EQ(clone.GetComponent<Spinner>()->levelSets, 1);
}

TEST_F(Cloning, SubclassesCarryTheirBasesFields) {
    SceneObject& o = world.Create("Magnet");
    MagnetPickup& m = o.AddComponent<MagnetPickup>();
    m.pull = 7;
    m.value = 11;
    // Two pickup classes share one object and the inherited field holds 11 in one and 12 in the
    // other, so values copied to the wrong component would show.
    BigPickup& b = o.AddComponent<BigPickup>();
    b.value = 12;
    SceneObject& clone = Cloner::Clone(o);
    EXPECT_EQ(clone.GetComponent<MagnetPickup>()->pull, 7.0f);
    EXPECT_EQ(clone.GetComponent<MagnetPickup>()->value, 11);
    EXPECT_EQ(clone.GetComponent<BigPickup>()->value, 12);
}

}  // namespace
