/*
 * Builds debug panels from a JSON scene and checks how a panel turns its operations into buttons
 * and how a four-finger touch opens and closes it. The panel copies a template button for the
 * marked operations that need no arguments and puts the copies in front of the template; a press
 * runs the operation and rebuilds the list. Load makes the scene the build's first one, loads it
 * and steps a frame, after which the helpers read the buttons by name. A derived panel adds
 * operations that reach the sorting, skipping and validation paths.
 */
#include "game/ui/UIDebugPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "game/core/Game.h"

using engine::testing::TestWorld;
using game::UIDebugPanel;

namespace {

// A panel class with more debug operations than the game's, some of them wrongly marked.
class TestDebugPanel : public UIDebugPanel {
public:
    // Raised by the counting operations and read by CanUnlock, so one press of such a button is
    // enough to unlock the Locked one.
    int calls = 0;
    std::vector<Operation> Operations() const override {
        // Starting from the base list keeps DeleteSave among the additions, so the sorting test
        // covers both together.
        std::vector<Operation> ops = UIDebugPanel::Operations();
        // The comma raises the counter and then yields false. The cast holds because this list is
        // built by a TestDebugPanel and run on that same panel.
        const auto count = [](UIDebugPanel& p) { return ++static_cast<TestDebugPanel&>(p).calls, false; };
        // The order of -1 puts this button ahead of DeleteSave although it is added later, and
        // "Coins!" replaces a label made from the name. Its one parameter is optional, so the
        // operation can still run from a button.
        ops.push_back({"AddCoins", "void", {{"amount", true}}, DebugAttribute{"Coins!", -1, std::nullopt}, count});
        // The parameter is not optional and a button has no value to pass, so this one is skipped
        // with a log line.
        ops.push_back({"SetLevel", "void", {{"level", false}}, DebugAttribute{}, count});
        // A validator is named by its operation. CanUnlock is added further down, so the lookup
        // must not depend on the order of the list.
        ops.push_back({"Locked", "void", {}, DebugAttribute{std::nullopt, 5, "CanUnlock"}, count});
        ops.push_back({"Broken", "void", {}, DebugAttribute{std::nullopt, 6, "NoSuchCheck"}, count});
        ops.push_back({"Typed", "void", {}, DebugAttribute{std::nullopt, 7, "CoinCount"}, count});
        // Without an attribute an operation gets no button of its own; this one and CoinCount
        // serve only as validators.
        ops.push_back({"CanUnlock", "bool", {}, std::nullopt, [](UIDebugPanel& p) {
                           return static_cast<TestDebugPanel&>(p).calls > 0;
                       }});
        // The declared return type "int" is what makes the panel reject this validator, even
        // though the function itself returns a bool.
        ops.push_back({"CoinCount", "int", {}, std::nullopt, [](UIDebugPanel&) { return true; }});
        return ops;
    }
    // Naming the base lets the scene fill the inherited _panel and _debugButtonTemplate fields on
    // this class.
    static void DeclareFields(engine::Declaration<TestDebugPanel>& d) { d.Base<UIDebugPanel>(); }
};

// Splices the component type into the JSON, so it has to be a registered name. Title and Footer
// stand around the template to show exactly where the new buttons are inserted.
std::string PanelScene(const char* type) {
    return std::string(R"({"version": 1, "objects": [
  {"template": "Templates/[GAME]", "id": "game"},
  {"id": "root", "name": "Debug Panel", "components": [{"type": ")") +
           type + R"(", "fields": {"_panel": "panel", "_debugButtonTemplate": "button"}}],
   "children": [{"id": "panel", "name": "Panel", "active": false, "children": [
     {"name": "Buttons", "children": [
       {"name": "Title"},
       {"id": "buttonObject", "name": "Debug Button", "components": [{"type": "Button", "id": "button"}],
        "children": [{"name": "Label", "components": [{"type": "Text"}]}]},
       {"name": "Footer"}]}]}]}
]})";
}

class UIDebugPanelTest : public ::testing::Test {
public:
    void Load(const char* type = "UIDebugPanel") {
        scene = PanelScene(type);
        // The scene callback keeps a pointer to the member string, not to a local, so the text is
        // still there whenever the world loads the scene.
        const std::string* text = &scene;
        w.GetWorld().SetBuildScenes({engine::SceneDefinition{"Debug", [text](engine::Scene&) {
                                                                 engine::SceneLoader::LoadText(*text, "debug");
                                                             }}});
        w.GetWorld().LoadSceneNow(0);
        w.Step();
    }
    engine::SceneObject& Root() { return *w.GetWorld().FindObject("Debug Panel"); }
    engine::SceneObject& Panel() { return Root().GetTransform().Find("Panel")->Owner(); }
    engine::Transform& Buttons() { return *Root().GetTransform().Find("Panel/Buttons"); }
    std::vector<std::string> Children() {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < Buttons().ChildCount(); ++i)
            names.emplace_back(Buttons().GetChild(i).Owner().Name());
        return names;
    }
    // The name must belong to an existing child, as the result of Find is dereferenced unchecked.
    engine::Button& ButtonNamed(const std::string& name) {
        return *Buttons().Find(name)->Owner().GetComponent<engine::Button>();
    }
    // Labels are read while the panel is still hidden, so the search has to include inactive
    // objects.
    std::string Label(const std::string& name) {
        return Buttons().Find(name)->Owner().GetComponentInChildren<engine::Text>(true)->GetText();
    }
    // Queues one event per finger, to be handled in the next step. Finger 3, for example, has id
    // 13 and x = 50 + 180 = 230; lifting it needs the same index so that the id matches.
    void Fingers(int count, engine::TouchPhase phase, int first = 0) {
        auto& input = engine::InputSystem::Of(w.GetWorld());
        for (int f = first; f < first + count; ++f) input.PushTouch(10 + f, phase, 50.0f + 60.0f * f, 300);
    }

    // Declared before the world and therefore destroyed after it, which keeps the pointer held by
    // the scene callback valid for the world's whole life.
    std::string scene;
    TestWorld w;
};

TEST_F(UIDebugPanelTest, ExactlyFourFingersToggleThePanelOncePerGesture) {
    Load();
    using P = engine::TouchPhase;
    struct Step {
        const char* what;
        std::function<void(UIDebugPanelTest&)> input;
        bool panelAfter;
    };
    // Every row starts from the touches and the panel state left by the one before, so the order
    // matters. What toggles is the count becoming four, from three or from five; holding four does
    // nothing more.
    const std::vector<Step> steps = {
        {"three fingers do nothing", [](UIDebugPanelTest& t) { t.Fingers(3, P::Began); }, false},
        {"a fourth opens it", [](UIDebugPanelTest& t) { t.Fingers(1, P::Began, 3); }, true},
        {"held over many frames it stays open", [](UIDebugPanelTest& t) { t.w.StepFrames(30); }, true},
        {"lifting one re-arms", [](UIDebugPanelTest& t) { t.Fingers(1, P::Ended, 3); }, true},
        {"putting it back closes it", [](UIDebugPanelTest& t) { t.Fingers(1, P::Began, 3); }, false},
        {"a fifth finger changes nothing", [](UIDebugPanelTest& t) { t.Fingers(1, P::Began, 4); }, false},
        {"five held never toggle", [](UIDebugPanelTest& t) { t.w.StepFrames(10); }, false},
        {"going from five to four toggles once", [](UIDebugPanelTest& t) { t.Fingers(1, P::Ended, 4); }, true},
        {"and stays", [](UIDebugPanelTest& t) { t.w.StepFrames(10); }, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.input(*this);
        w.Step();
        EXPECT_EQ(Panel().ActiveSelf(), s.panelAfter);
    }
}

TEST_F(UIDebugPanelTest, TheMarkedOperationGetsOneButtonWhereTheTemplateStood) {
    Load();
    EXPECT_EQ(Children(), (std::vector<std::string>{"Title", "DeleteSave Button", "Debug Button", "Footer"}));
    EXPECT_EQ(Label("DeleteSave Button"), "Delete Save");
    // The template stays in the list but hidden, ready to be copied at the next rebuild.
    EXPECT_FALSE(Buttons().Find("Debug Button")->Owner().ActiveSelf());
    EXPECT_TRUE(ButtonNamed("DeleteSave Button").Owner().ActiveSelf());
    // Showing rebuilds: the earlier buttons go at the end of the frame.
    Root().GetComponent<UIDebugPanel>()->Show();
    EXPECT_TRUE(Panel().ActiveSelf());
    w.Step();
    EXPECT_EQ(Children(), (std::vector<std::string>{"Title", "DeleteSave Button", "Debug Button", "Footer"}));
}

TEST_F(UIDebugPanelTest, DeleteSaveErasesTheStoreAndQuitsWithoutSaving) {
    Load();
    engine::Prefs::SetString("Anything", "kept until now");
    engine::Prefs::SetInt("UseSounds", 0);
    // A game that was never initialized might have nothing to save, and the missing save log below
    // would then prove little.
    ASSERT_TRUE(game::Game::Instance().IsInitialized());
    w.ClearLogs();
    Panel().SetActive(true);
    ButtonNamed("DeleteSave Button").Press();
    w.Step();
    EXPECT_TRUE(engine::Application::IsQuitting());
    // A key of no particular use to the game goes too, so the whole store is erased and not just
    // the game's own entries.
    EXPECT_FALSE(engine::Prefs::HasKey("Anything"));
    EXPECT_FALSE(engine::Prefs::HasKey("UseSounds"));
    EXPECT_FALSE(engine::Prefs::HasKey(game::Game::GameDataKey));
    // A save while quitting would put the deleted data back; the absent key and the absent log
    // line both show that none took place.
    EXPECT_EQ(w.CountLogs("GAME \u25BA Saving..."), 0u);
}

TEST_F(UIDebugPanelTest, OperationsAreSortedCheckedAndValidated) {
    Load("TestDebugPanel");
    // Sorted by order: -1 first, then DeleteSave, then 5, 6 and 7. SetLevel is missing because of
    // its parameter, CanUnlock and CoinCount because they carry no attribute.
    EXPECT_EQ(Children(), (std::vector<std::string>{"Title", "AddCoins Button", "DeleteSave Button", "Locked Button",
                                                    "Broken Button", "Typed Button", "Debug Button", "Footer"}));
    EXPECT_EQ(Label("AddCoins Button"), "Coins!");
    EXPECT_EQ(w.CountLogs("Debug method \"SetLevel\" has been skipped: Contains non-optional parameter(s)"), 1u);
    EXPECT_EQ(w.CountLogs("Wrong validator function name \"NoSuchCheck\" for debug button \"Broken\""), 1u);
    EXPECT_EQ(w.CountLogs("Wrong validator function return type \"int\" for validator \"CoinCount\", bool expected"),
              1u);
    // No operation has run yet, so calls is 0 and CanUnlock answers false. A validator that cannot
    // be found leaves its button enabled instead.
    EXPECT_FALSE(ButtonNamed("Locked Button").Interactable());
    EXPECT_TRUE(ButtonNamed("Broken Button").Interactable());

    // A press runs the operation, then rebuilds, so the validator is asked again.
    Panel().SetActive(true);
    ButtonNamed("AddCoins Button").Press();
    auto* panel = Root().GetComponent<TestDebugPanel>();
    EXPECT_EQ(panel->calls, 1);
    // The old buttons last until the end of the frame, so without this step the lookup by name
    // could return the Locked button from before the press.
    w.Step();
    EXPECT_TRUE(ButtonNamed("Locked Button").Interactable());
}

TEST(UIDebugPanelReleaseTest, OutsideDevelopmentBuildsThePanelRemovesItself) {
    TestWorld w;
    // Cleared before the load, so the panel already finds a release build when it starts up.
    w.GetWorld().App().developmentBuild = false;
    engine::SceneLoader::LoadText(PanelScene("UIDebugPanel"), "debug");
    w.Step();
    EXPECT_EQ(w.GetWorld().FindObject("Debug Panel"), nullptr);
}

}  // namespace

// Lets the scene loader create the class from its name in the JSON. It stands outside the unnamed
// namespace, whose members remain visible here.
GR_REGISTER_COMPONENT(TestDebugPanel);
