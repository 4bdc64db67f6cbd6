/*
 * Loads valid scenes and templates and checks the objects that come out: field values, transforms,
 * references, overrides, events and the moment at which hooks run. Several tests share one level
 * file from the fixtures, while those about a single rule pass their scene as text. References are
 * compared by address with the object found by name or path, which tells a template instance's own
 * parts from those of its prototype or of another instance. The creation hooks leave traces in the
 * journal and in the components, and the tests read both.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ContentFixture.h"
#include "engine/base/Errors.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/Template.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ObjectDump.h"

using namespace engine;
using namespace contenttest;

namespace {

class SceneFiles : public ContentTest {
protected:
    // LoadAsset takes a path below the assets root, which the fixture has set by the time a test
    // calls this.
    void LoadLevel() { SceneLoader::LoadAsset("scenes/Level.json"); }
};

// The path may go down several levels, as in "Bar/Light". A missing child throws with its path
// instead of giving null.
Transform& Child(SceneObject& o, std::string_view path) {
    Transform* t = o.GetTransform().Find(path);
    if (t == nullptr) throw std::runtime_error("no child " + std::string(path));
    return *t;
}

TEST_F(SceneFiles, ReadsEveryKindOfField) {
    LoadLevel();
    const Pickup& p = *Named("All Fields").GetComponent<Pickup>();
    EXPECT_EQ(p.kind, Kind::Malus);
    EXPECT_EQ(static_cast<int>(p.sides), 5);  // Left | Top
    EXPECT_EQ(p.value, -5);
    EXPECT_EQ(p.small, 255);
    EXPECT_EQ(p.big, 9007199254740993LL);  // above 2^53: not rounded through a double
    // JSON has no number for infinity, so this value has to reach the float field by a notation of
    // the loader's own.
    EXPECT_TRUE(std::isinf(p.radius) && p.radius > 0);
    EXPECT_EQ(p.precise, 0.1);
    EXPECT_TRUE(p.magnetic);
    EXPECT_EQ(p.label, "h\xc3\xa9llo");
    EXPECT_EQ(p.offset, Vector3(1, 2, 3));
    EXPECT_FLOAT_EQ(p.turn.w, 1.0f);
    EXPECT_FLOAT_EQ(p.tint.r, 1.0f);
    EXPECT_FLOAT_EQ(p.tint.g, 0.0f);
    EXPECT_NEAR(p.tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(p.weights, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(p.steps, (std::array<float, 3>{0.5f, 1.5f, 0.0f}));
    ASSERT_TRUE(p.limit.has_value());
    EXPECT_EQ(*p.limit, 4.0f);
    // A nested object sets only what it names: Max keeps its NaN.
    EXPECT_EQ(p.range.Min, 2.0f);
    // NaN is unequal even to itself, so an EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(p.range.Max));
    ASSERT_EQ(p.ranges.size(), 2u);
    EXPECT_EQ(p.ranges[0].Max, 2.0f);
    // An element of a list starts from the defaults of its class too: -1 is what Range gives Min.
    EXPECT_EQ(p.ranges[1].Min, -1.0f);
    EXPECT_EQ(p.config.at("rateme_enabled"), "true");
    ASSERT_EQ(p.curve.Length(), 2);
    EXPECT_EQ(p.curve[0].time, 0.0f);  // keys come back sorted
    EXPECT_FLOAT_EQ(p.curve.Evaluate(1.0f), 2.0f);

    // References by id, fitted to the field's class.
    EXPECT_EQ(p.glow.Get(), &Named("Track"));
    EXPECT_EQ(p.anchor.Get(), &Named("Anchor").GetTransform());
    EXPECT_EQ(p.spinner.Get(), Named("Spin Holder").GetComponent<Spinner>());
    // The field takes any Object, so an id of a component leads to that component and not to its
    // owner. Here the component refers to itself.
    EXPECT_EQ(p.anything.Get(), &p);
    ASSERT_EQ(p.targets.size(), 3u);
    EXPECT_EQ(p.targets[1].Get(), &Named("Anchor"));
    // An empty reference keeps its place in the list, which is why the size above is 3 and not 2.
    EXPECT_FALSE(p.targets[2]);
}

TEST_F(SceneFiles, SetsObjectsTransformsAndActivity) {
    LoadLevel();
    SceneObject& track = Named("Track");
    EXPECT_EQ(track.Layer(), 9);  // by name, from the build settings
    EXPECT_TRUE(track.IsStatic());
    EXPECT_EQ(track.GetTransform().LocalPosition(), Vector3(0, 0, 5));
    EXPECT_EQ(track.GetTransform().LocalEulerAngles(), Vector3(0, 90, 0));
    EXPECT_EQ(track.GetTransform().LocalScale(), Vector3(2, 1, 2));
    EXPECT_EQ(Child(track, "Anchor").LocalPosition(), Vector3(1, 2, 3));
    EXPECT_TRUE(Child(track, "Anchor").Owner().IsStatic());  // written inside a static object
    // An object that does not say whether it is static takes the value of its parent, not of the
    // topmost object. Light follows Bar and is not static, although Gate is, and Post follows
    // Gate.
    SceneLoader::LoadText(R"({"version": 1, "objects": [{"name": "Gate", "static": true, "children": [
        {"name": "Bar", "static": false, "children": [{"name": "Light"}]}, {"name": "Post"}]}]})",
                          "gate.json");
    SceneObject& gate = Named("Gate");
    EXPECT_FALSE(Child(gate, "Bar").Owner().IsStatic());
    EXPECT_FALSE(Child(gate, "Bar/Light").Owner().IsStatic());
    EXPECT_TRUE(Child(gate, "Post").Owner().IsStatic());

    // Still there after the second load, since LoadText adds to the scene and does not replace it.
    SceneObject& holder = Named("Spin Holder");
    EXPECT_FALSE(holder.ActiveSelf());
    EXPECT_FALSE(holder.GetComponent<Spinner>()->Enabled());
    // Spinner writes this line in OnCreate, so its absence shows that the hook has not run on an
    // inactive object.
    for (const std::string& line : Journal()) EXPECT_NE(line, "Spin Holder.create");
}

TEST_F(SceneFiles, HooksRunOnceTheWholeFileIsBuilt) {
    LoadLevel();
    // Creation hooks saw every field, including references resolved in the second pass.
    EXPECT_TRUE(Named("Reader").GetComponent<Pickup>()->sawGlowAtCreate);
    const Pickup& instance = *Named("Pickup A").GetComponent<Pickup>();
    EXPECT_TRUE(instance.sawGlowAtCreate);
    // The class starts with a radius of 0.5, so a hook that ran before the fields were set would
    // have seen that instead.
    EXPECT_EQ(instance.radiusAtCreate, 0.75f);
}

TEST_F(SceneFiles, TemplateInstancesTakeOverrides) {
    LoadLevel();
    SceneObject& a = Named("Pickup A");
    const Pickup& pa = *a.GetComponent<Pickup>();
    EXPECT_EQ(a.GetTransform().LocalPosition(), Vector3(0, 0, 10));
    EXPECT_EQ(pa.kind, Kind::Gear);                               // overridden
    EXPECT_EQ(pa.value, 3);                                       // from the template
    EXPECT_EQ(pa.anchor.Get(), &Named("Anchor").GetTransform());  // an override naming a scene id

    // The child is called Glow in the template; this instance renames it and switches it off.
    SceneObject& glow = Child(a, "Dim Glow").Owner();
    EXPECT_FALSE(glow.ActiveSelf());
    EXPECT_EQ(Child(a, "Body").Owner().GetComponent<Spinner>()->speed, 360.0f);
    // The template's own references point inside this instance.
    EXPECT_EQ(pa.glow.Get(), &glow);
    EXPECT_EQ(pa.spinner.Get(), Child(a, "Body").Owner().GetComponent<Spinner>());

    // The second instance has no overrides.
    std::vector<SceneObject*> roots;
    world.GetWorld().ActiveScene().GetRootObjects(roots);
    SceneObject* plain = nullptr;
    // Only roots are searched, because the crate in the same level has a child that is also called
    // Pickup and a search of the whole world could find that one.
    for (SceneObject* r : roots)
        if (r->Name() == "Pickup") plain = r;
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetComponent<Pickup>()->kind, Kind::Bonus);
    EXPECT_EQ(Child(*plain, "Body").Owner().GetComponent<Spinner>()->speed, 180.0f);
    EXPECT_EQ(plain->GetComponent<Pickup>()->glow.Get(), &Child(*plain, "Glow").Owner());

    // The template's scene events call this instance's own parts.
    SceneObject& body = Child(a, "Body").Owner();
    // The override left the glow off. Without switching it on first, the check that Collect turns
    // it off would pass even if the event did nothing.
    glow.SetActive(true);
    a.GetComponent<Pickup>()->Collect();
    EXPECT_EQ(body.GetComponent<Spinner>()->hits, 1 + 3);  // Hit, then AddHits(value)
    EXPECT_FALSE(glow.ActiveSelf());
    // The other instance must stay untouched, which fails if the two share the target of an event.
    EXPECT_EQ(Child(*plain, "Body").Owner().GetComponent<Spinner>()->hits, 0);

    // Ids inside an instance, reached through the instance's id.
    const Pickup& reader = *Named("Reader").GetComponent<Pickup>();
    // The same object as found by path above, now reached from a component outside the instance.
    EXPECT_EQ(reader.glow.Get(), &glow);
    EXPECT_EQ(reader.spinner.Get(), Child(a, "Body").Owner().GetComponent<Spinner>());
}

TEST_F(SceneFiles, TemplatesPlaceTemplates) {
    LoadLevel();
    SceneObject& crate = Named("Crate");
    EXPECT_NE(crate.GetComponent<Spinner>(), nullptr);
    SceneObject& loot = Child(crate, "Pickup").Owner();
    EXPECT_EQ(loot.GetTransform().LocalPosition(), Vector3(0, 1, 0));
    // The template itself says 3, so the 10 is what the crate sets on the pickup it places.
    EXPECT_EQ(loot.GetComponent<Pickup>()->value, 10);
    SceneObject& lootGlow = Child(loot, "Crate Glow").Owner();  // an override two templates deep
    EXPECT_EQ(loot.GetComponent<Pickup>()->glow.Get(), &lootGlow);
}

TEST_F(SceneFiles, PrototypesAreSharedAndNeverRun) {
    Template* t = Resources::Load("Templates/Pickup");
    ASSERT_NE(t, nullptr);
    // The same pointer, not an equal copy: the second call must not build the template again.
    EXPECT_EQ(Resources::Load("Templates/Pickup"), t);
    // A missing template is null for code that asks for it, while a scene that places one is
    // refused with an error.
    EXPECT_EQ(Resources::Load("Templates/Nope"), nullptr);
    // The prototype has to be inactive within the hierarchy, or its creation hooks would run and
    // fill the journal checked next. The clone further down becomes active without a call to
    // SetActive.
    EXPECT_FALSE(t->Root().ActiveInHierarchy());
    EXPECT_TRUE(Journal().empty());
    // The prototype points at its own parts, like every clone of it.
    EXPECT_EQ(t->GetComponent<Pickup>()->glow.Get(), &t->Root().GetTransform().Find("Glow")->Owner());
    // An id may belong to a component, and the lookup then gives the component itself.
    EXPECT_EQ(t->FindById("spin"), t->Root().GetTransform().Find("Body")->Owner().GetComponent<Spinner>());
    // A reference to another template is that template's prototype.
    EXPECT_EQ(t->GetComponent<Pickup>()->targets[2].Get(), &Resources::Load("Templates/Marker")->Root());

    SceneObject& clone = t->Instantiate();
    EXPECT_TRUE(clone.ActiveInHierarchy());
    EXPECT_EQ(Journal().size(), 3u);  // Pickup, Body, Glow
}

TEST_F(SceneFiles, AHundredPlacementsInAHundredShortLines) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < 100; ++i)
        text += std::string(i ? "," : "") + R"({"template": "Templates/Pickup", "transform": {"position": [0, 0, )" +
                std::to_string(i * 4) + "]}}";
    text += "]}";
    const auto roots = SceneLoader::LoadText(text, "generated");
    ASSERT_EQ(roots.size(), 100u);
    // The roots come back in the order of the file, so the last one has i = 99 and lies at 99 * 4
    // = 396.
    EXPECT_EQ(roots[99]->GetTransform().Position(), Vector3(0, 0, 396));
    EXPECT_EQ(roots[42]->GetComponent<Pickup>()->glow.Get(), &roots[42]->GetTransform().Find("Glow")->Owner());
}

// Level files leave out every value the loader would give anyway; what is left out is what a new
// object or component has, or, in an instance, what the template has.
TEST_F(SceneFiles, WhatAFileLeavesOutIsTheDefaultOrTheTemplatesValue) {
    const auto roots = SceneLoader::LoadText(R"({"objects": [
        {"name": "Bare", "components": [{"type": "Pickup"}]},
        {"template": "Templates/Marker", "transform": {"position": [1, 2, 3]}},
        {"template": "Templates/Pickup", "fields": {"Pickup": {"value": 7}}}]})",
                                             "sparse.json");
    ASSERT_EQ(roots.size(), 3u);
    SceneObject& bare = *roots[0];
    EXPECT_TRUE(bare.ActiveSelf());
    EXPECT_EQ(bare.GetTransform().LocalPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(bare.GetTransform().LocalRotation(), Quaternion::Identity());
    EXPECT_EQ(bare.GetTransform().LocalScale(), Vector3(1, 1, 1));
    const Pickup& listed = *bare.GetComponent<Pickup>();
    EXPECT_TRUE(listed.Enabled());
    SceneObject& made = world.Create("Made");
    // Switched off before the component is added, so that no creation hook runs and the Pickup
    // stays as its class made it.
    made.SetActive(false);
    // Comparing the dumps covers the described state in one go, so there is no list of fields here
    // to keep up to date.
    EXPECT_EQ(ObjectDump::Describe(listed), ObjectDump::Describe(made.AddComponent<Pickup>()));

    // A placement member left out keeps the template root's: the marker's scale of 3.
    EXPECT_EQ(roots[1]->GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(roots[1]->GetTransform().LocalScale(), Vector3(3, 3, 3));
    // A field left out keeps the template's, not the class's.
    const Pickup& instance = *roots[2]->GetComponent<Pickup>();
    EXPECT_EQ(instance.value, 7);
    // The class default is 0.5, so 0.75 can only come from the template.
    EXPECT_EQ(instance.radius, 0.75f);
    EXPECT_EQ(instance.glow.Get(), &roots[2]->GetTransform().Find("Glow")->Owner());
}

TEST_F(SceneFiles, ObjectsMayHaveATransformSubclassAndPropertiesGoThroughSetters) {
    SceneLoader::LoadText(
        R"({"objects": [{"name": "UI", "transform": {"type": "Panel", "position": [1, 0, 0], "fields": {"size": [30, 40]}},
        "components": [{"type": "Spinner", "fields": {"level": 3}}],
        "children": [{"name": "Inner", "transform": {"type": "Panel"}}]}]})",
        "ui");
    SceneObject& ui = Named("UI");
    auto* panel = dynamic_cast<Panel*>(&ui.GetTransform());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Size(), Vector2(30, 40));
    // A count of 0 would mean that the field was written past the setter, and 2 that it was
    // applied twice.
    EXPECT_EQ(panel->setCount, 1);
    EXPECT_EQ(panel->LocalPosition(), Vector3(1, 0, 0));
    EXPECT_NE(dynamic_cast<Panel*>(&Named("Inner").GetTransform()), nullptr);
    EXPECT_EQ(ui.GetComponent<Spinner>()->level, 3);
    // The same holds for a property of an ordinary component: one value in the file, one call of
    // the setter.
    EXPECT_EQ(ui.GetComponent<Spinner>()->levelSets, 1);

    try {
        // Spinner is a registered class, so the name is found and the refusal has to come from its
        // not being a transform.
        SceneLoader::LoadText(R"({"objects": [{"transform": {"type": "Spinner"}}]})", "not-a-transform");
        FAIL();
    } catch (const ParseError& e) {
        EXPECT_EQ(e.Location(), "/objects/0/transform/type");
        EXPECT_NE(e.Problem().find("is not a transform class that files can make"), std::string::npos) << e.what();
    }
}

TEST_F(SceneFiles, AssetReferencesArePathsLoadedOnUse) {
    // Has to come before the load, because a scene is refused if an asset it refers to cannot be
    // found.
    RegisterSoundLoader();
    SceneLoader::LoadText(
        R"({"objects": [{"name": "S", "components": [{"type": "Speaker", "fields": {"clip": "Sounds/Beep", "prefab": "Templates/Marker"}}]}]})",
        "speaker");
    const Speaker& s = *Named("S").GetComponent<Speaker>();
    EXPECT_EQ(s.clip.Path(), "Sounds/Beep");
    ASSERT_NE(s.clip.Get(), nullptr);
    // The loader keeps the file's text as it is, so the fixture must not end in a line break.
    EXPECT_EQ(s.clip->text, "beep");
    // The reference and a direct load share one asset, so the file is not turned into a second
    // Sound.
    EXPECT_EQ(s.clip.Get(), Resources::Load<Sound>("Sounds/Beep"));
    EXPECT_EQ(s.prefab.Get(), Resources::Load("Templates/Marker"));
}

}  // namespace
