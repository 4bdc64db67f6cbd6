/*
 * Registers a few component classes from two namespaces and looks them up by name, creates one
 * through its registry entry, and checks the text dump of a small object tree. An entry gives the
 * class's type info and a create function, which is null for classes that cannot be made by name.
 */
#include "engine/serialization/ComponentRegistry.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Transform.h"
#include "engine/serialization/ObjectDump.h"
#include "engine/testing/TestWorld.h"

using namespace engine;

namespace alpha {
// Shares its short name with beta::Twin, which makes a lookup of plain "Twin" ambiguous.
class Twin : public Component {};
}  // namespace alpha
namespace beta {
class Twin : public Component {
public:
    float weight = 1.5f;
    Ref<SceneObject> partner;
    static void DeclareFields(Declaration<Twin>& d) {
        d.Field("weight", &Twin::weight).Field("partner", &Twin::partner);
    }
};
class Solo : public Component {};
template <class A, class B>
class Pair : public Component {};
// The pure virtual method means no instance can be constructed, yet the class can still be
// registered and found.
class Abstract : public Component {
public:
    virtual void Must() = 0;
};
}  // namespace beta

GR_REGISTER_COMPONENT(alpha::Twin);
GR_REGISTER_COMPONENT(beta::Twin);
GR_REGISTER_COMPONENT(beta::Solo);
GR_REGISTER_COMPONENT(beta::Abstract);
// The preprocessor splits this at the comma into two arguments, so the macro has to accept more
// than one.
GR_REGISTER_COMPONENT(beta::Pair<beta::Solo, int>);

namespace {

TEST(ComponentRegistry, FindsClassesByShortOrQualifiedName) {
    EXPECT_EQ(ComponentRegistry::Find("Solo")->typeInfo, &TypeInfoOf<beta::Solo>());
    EXPECT_EQ(ComponentRegistry::Find("beta::Solo")->typeInfo, &TypeInfoOf<beta::Solo>());
    EXPECT_EQ(ComponentRegistry::Find("alpha::Twin")->typeInfo, &TypeInfoOf<alpha::Twin>());

    // Receives the reason when Find returns null; the second failing lookup replaces the first
    // one's text.
    std::string problem;
    EXPECT_EQ(ComponentRegistry::Find("Twin", &problem), nullptr);
    EXPECT_EQ(problem, "the component class name 'Twin' is ambiguous: write alpha::Twin or beta::Twin");
    EXPECT_EQ(ComponentRegistry::Find("Nobody", &problem), nullptr);
    EXPECT_EQ(problem, "no component class is registered as 'Nobody'");

    // Namespaces inside template arguments stay.
    EXPECT_EQ(ComponentRegistry::Find("Pair<beta::Solo, int>")->typeInfo, (&TypeInfoOf<beta::Pair<beta::Solo, int>>()));

    EXPECT_EQ(ComponentRegistry::Find("Abstract")->create, nullptr);
    EXPECT_EQ(ComponentRegistry::Find("Transform")->create, nullptr);
}

TEST(ComponentRegistry, MakesComponentsByName) {
    engine::testing::TestWorld world;
    SceneObject& o = world.Create("O");
    Component& c = ComponentRegistry::Find("beta::Twin")->create(o);
    EXPECT_NE(dynamic_cast<beta::Twin*>(&c), nullptr);
    // The same address shows that create attached the component to the object and returned that
    // very instance.
    EXPECT_EQ(o.GetComponent<beta::Twin>(), &c);
}

TEST(ObjectDump, ShowsObjectsAndDeclaredFieldsReadably) {
    engine::testing::TestWorld world;
    SceneObject& o = world.Create("Holder");
    // Kid appears in two roles: as a child in the hierarchy and as the target of the twin's
    // partner field.
    SceneObject& child = world.Create("Kid", &o.GetTransform());
    o.GetTransform().SetLocalPosition({1, 2, 3});
    auto& twin = o.AddComponent<beta::Twin>();
    twin.partner = &child;
    const std::string dump = ObjectDump::Describe(o);
    EXPECT_NE(dump.find(R"("name": "Holder")"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("type": "Twin")"), std::string::npos) << dump;
    EXPECT_NE(dump.find(R"("weight": 1.5)"), std::string::npos) << dump;
    // A reference is written as kind, name and instance id. The id is known only at run time, so
    // the expected text is put together here.
    EXPECT_NE(dump.find("\"partner\": \"SceneObject 'Kid' #" + std::to_string(child.InstanceId()) + "\""),
              std::string::npos)
        << dump;
    // The partner text has a different form, so this match comes from the child's own entry.
    EXPECT_NE(dump.find(R"("name": "Kid")"), std::string::npos) << dump;
}

}  // namespace
