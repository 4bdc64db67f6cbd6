/*
 * Checks the list builder that clones a template object once per item and hands each clone's own
 * button and label to a callback. The tests fill a small list several times and compare the names
 * of the parent's children, which shows the order, the numbering and which objects a refill
 * removes.
 */
#include "library/ui/UIUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"

using engine::testing::TestWorld;
using library::UIUtils;

namespace {

// Members are initialised in the order declared, so the world must come first and the parent
// before its children. Header stands for a sibling that the list builder did not make.
struct ListRig {
    TestWorld w;
    engine::SceneObject& parent = w.Create("List");
    engine::SceneObject& other = w.Create("Header", &parent.GetTransform());
    engine::SceneObject& templ = w.Create("T", &parent.GetTransform());
    engine::Button& button = templ.AddComponent<engine::Button>();
    engine::Text& text = w.Create("Label", &templ.GetTransform()).AddComponent<engine::Text>();

    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < parent.GetTransform().ChildCount(); ++i)
            names.emplace_back(parent.GetTransform().GetChild(i).Owner().Name());
        return names;
    }
    // Refills the list and checks inside the callback that both parts belong to the same clone.
    // The label records item and index, so "b" at index 1 reads "b#1".
    void Fill(const std::vector<std::string>& items, bool destroyInstancesOnly = true) {
        UIUtils::RefreshList<engine::Button, engine::Text, std::string>(
            templ.GetTransform(), items, &button, &text,
            [this](engine::Button* b, engine::Text* t, const std::string& item, int index) {
                // Each clone gets its own parts, not the template's.
                EXPECT_NE(b, &button);
                EXPECT_NE(t, &text);
                ASSERT_NE(b, nullptr);
                ASSERT_NE(t, nullptr);
                EXPECT_EQ(&t->Owner().GetTransform().Parent()->Owner(), &b->Owner());
                t->SetText(item + "#" + std::to_string(index));
            },
            destroyInstancesOnly);
        w.Step();  // the earlier clones go at the end of the frame
    }
};

}  // namespace

TEST(UIUtilsTest, ClonesAreNamedWithARunningCountAndRebuiltInPlaceOfTheEarlierOnes) {
    ListRig rig;
    rig.Fill({"a", "b", "c"});
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Header", "T", "T 1", "T 2", "T 3"}));
    EXPECT_FALSE(rig.templ.ActiveSelf());
    EXPECT_EQ(rig.templ.GetComponent<UIUtils::UIUtilsItem>(), nullptr);
    // Names count from 1 but indexes from 0, so "T 2" holds the item at index 1. The next Fill
    // destroys this object, so the reference must not be used after it.
    engine::SceneObject& second = rig.parent.GetTransform().Find("T 2")->Owner();
    EXPECT_TRUE(second.ActiveSelf());
    EXPECT_EQ(second.GetComponentInChildren<engine::Text>()->GetText(), "b#1");
    ASSERT_NE(second.GetComponent<UIUtils::UIUtilsItem>(), nullptr);

    rig.Fill({"x"});
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Header", "T", "T 1"}));
    rig.Fill({});
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"Header", "T"}));
}

// With the flag false Header goes too, yet the template survives, since it is needed for cloning.
TEST(UIUtilsTest, DestroyingEverythingTakesTheSiblingsItDidNotMake) {
    ListRig rig;
    rig.Fill({"a"}, false);
    EXPECT_EQ(rig.Names(), (std::vector<std::string>{"T", "T 1"}));
}
