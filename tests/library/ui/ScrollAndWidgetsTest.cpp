// UIClampScrolling, ResetScrollRectOnEnable, NumberTransition, the library's UIEventTrigger and
// UIToggle.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/SceneLoader.h"
#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/widgets/ScrollRect.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/Toggle.h"
#include "library/ui/NumberTransition.h"
#include "library/ui/ResetScrollRectOnEnable.h"
#include "library/ui/UIClampScrolling.h"
#include "library/ui/UIEventTrigger.h"
#include "library/ui/UIToggle.h"

using engine::Vector2;
using engine::testing::TestWorld;
using library::UIClampScrolling;

namespace {

// A 400 x 400 scroll view over content three times its size on the scrolled axes.
std::string ScrollScene(bool horizontal, bool vertical, const std::string& extra) {
    const std::string w = horizontal ? "1200" : "400", h = vertical ? "1200" : "400";
    return std::string(R"({"version": 1, "objects": [{"name": "Canvas", "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas"}], "children": [
        {"id": "view", "name": "View", "transform": {"type": "RectTransform", "fields": {"sizeDelta": [400, 400]}},
         "components": [{"type": "ScrollRect", "fields": {"_content": "content", "_horizontal": )") +
           (horizontal ? "true" : "false") + R"(, "_vertical": )" + (vertical ? "true" : "false") +
           R"(, "_movementType": "Unrestricted", "_inertia": false}})" + extra + R"(],
         "children": [{"id": "content", "name": "Content", "transform": {"type": "RectTransform",
           "fields": {"sizeDelta": [)" +
           w + ", " + h + R"(]}}}]}]}]})";
}

}  // namespace

TEST(UIClampScrollingTest, OvershootIsHeldAtEachClampedEndOnTheScrolledAxesOnly) {
    const struct {
        const char* name;
        bool horizontal, vertical;
        const char* clamp;  // as written in a file: a name, or the number of several flags
        Vector2 position, velocity;
        Vector2 expected;
    } cases[] = {
        // Pulled down past the top of a vertical list (content moving down): held at the top.
        {"top", false, true, "6", {0, 1.1f}, {0, -300}, {0, 1}},
        // Flung up past the bottom: held at the bottom.
        {"bottom", false, true, "6", {0, -0.2f}, {0, 300}, {0, 0}},
        // Moving back inside is not touched.
        {"top, returning", false, true, "6", {0, 1.1f}, {0, 300}, {0, 1.1f}},
        // Only the flags asked for.
        {"bottom only", false, true, "\"Bottom\"", {0, 1.1f}, {0, -300}, {0, 1.1f}},
        // Horizontal: left and right, and a vertical rule has nothing to do on a horizontal list.
        {"left", true, false, "\"All\"", {-0.2f, 0}, {300, -300}, {0, 0}},
        {"right", true, false, "\"All\"", {1.2f, 0}, {-300, 300}, {1, 0}},
        {"no flags", true, false, "0", {1.2f, 0}, {-300, 0}, {1.2f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        engine::SceneLoader::LoadText(
            ScrollScene(c.horizontal, c.vertical,
                        std::string(R"(, {"type": "UIClampScrolling", "fields": {"_clamp": )") + c.clamp + "}}"),
            "scroll.json");
        auto* scroll = w.GetWorld().FindObject("View")->GetComponent<engine::ScrollRect>();
        w.Step();
        scroll->SetNormalizedPosition(c.position);
        scroll->SetVelocity(c.velocity);
        scroll->OnValueChanged.Invoke(scroll->NormalizedPosition());
        const Vector2 p = scroll->NormalizedPosition();
        if (c.horizontal) {
            EXPECT_NEAR(p.x, c.expected.x, 1e-4f);
        }
        if (c.vertical) {
            EXPECT_NEAR(p.y, c.expected.y, 1e-4f);
        }
    }
}

TEST(UIClampScrollingTest, SwitchesItselfOffWithoutAnEnabledScrollView) {
    TestWorld w;
    engine::SceneObject& o = w.Create("Plain");
    auto& clamp = o.AddComponent<UIClampScrolling>();
    EXPECT_FALSE(clamp.Enabled());
}

TEST(ResetScrollRectOnEnableTest, AViewMovedWhileHiddenReturnsToItsFirstPosition) {
    TestWorld w;
    engine::SceneLoader::LoadText(ScrollScene(false, true, R"(, {"type": "ResetScrollRectOnEnable"})"), "scroll.json");
    engine::SceneObject& view = *w.GetWorld().FindObject("View");
    auto* scroll = view.GetComponent<engine::ScrollRect>();
    auto* reset = view.GetComponent<library::ResetScrollRectOnEnable>();
    EXPECT_FALSE(reset->DefaultScrollPosition().has_value());
    w.Step();
    ASSERT_TRUE(reset->DefaultScrollPosition().has_value());
    const Vector2 first = *reset->DefaultScrollPosition();

    scroll->SetNormalizedPosition(Vector2(0, 0.25f));
    view.SetActive(false);
    scroll->SetNormalizedPosition(Vector2(0, 0.75f));
    view.SetActive(true);
    EXPECT_NEAR(scroll->NormalizedPosition().y, first.y, 1e-4f);
    w.Step();
    // Recorded once, never again.
    EXPECT_EQ(*reset->DefaultScrollPosition(), first);
}

TEST(NumberTransitionTest, StartsFromTheTextAndCountsAlongTheCurveOnTheGameClock) {
    const struct {
        const char* text;
        float start;
    } starts[] = {{"1,250", 1250}, {"42", 42}, {"lots", 0}, {"", 0}, {" -3.5 ", -3.5f}};
    for (const auto& s : starts) {
        SCOPED_TRACE(s.text);
        TestWorld w;
        engine::SceneObject& o = w.Create("Score");
        o.SetActive(false);
        o.AddComponent<engine::Text>().SetText(s.text);
        auto& n = o.AddComponent<library::NumberTransition>();
        o.SetActive(true);
        EXPECT_FLOAT_EQ(n.Number(), s.start);
    }

    TestWorld w;
    engine::SceneObject& o = w.Create("Score");
    auto& text = o.AddComponent<engine::Text>();
    text.SetText("0");
    auto& n = o.AddComponent<library::NumberTransition>();  // the default curve: linear over 1 s
    n.Change(1000000);
    EXPECT_EQ(text.GetText(), "0");
    // Started between frames, it goes on from the second frame after, timed from the Change.
    std::vector<float> shown;
    for (int i = 0; i < 4; ++i) {
        w.Step(0.25);
        shown.push_back(n.Number());
    }
    EXPECT_NEAR(shown[1], 250000, 1);
    EXPECT_NEAR(shown[2], 500000, 1);
    EXPECT_EQ(text.GetText(), "750,000");
    w.StepFrames(3, 0.25);
    EXPECT_EQ(text.GetText(), "1,000,000");
    EXPECT_FLOAT_EQ(n.Number(), 1000000);

    // A new change cuts the running one off where it stands, which is its new start.
    n.Change(0);
    w.Step(0.5);
    const float halfway = n.Number();
    n.Change(100);
    EXPECT_FLOAT_EQ(n.Number(), halfway);
    w.StepFrames(6, 0.25);
    EXPECT_EQ(text.GetText(), "100");
}

TEST(LibraryUIEventTriggerTest, FiresItsEventsAsItsObjectIsShownAndHidden) {
    TestWorld w;
    // Files name it by its qualified name: the game has a class of the same short name.
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
      {"id": "lamp", "name": "Lamp", "active": false},
      {"name": "Panel", "components": [{"type": "library::UIEventTrigger", "fields": {
         "_onEnable": [{"target": "lamp", "method": "SetActive", "argument": true}],
         "_onDisable": [{"target": "lamp", "method": "SetActive", "argument": false}]}}]}]})",
                                  "trigger.json");
    engine::SceneObject& lamp = *w.GetWorld().FindObject("Lamp");
    engine::SceneObject& panel = *w.GetWorld().FindObject("Panel");
    EXPECT_TRUE(lamp.ActiveSelf());
    panel.SetActive(false);
    EXPECT_FALSE(lamp.ActiveSelf());
    panel.SetActive(true);
    EXPECT_TRUE(lamp.ActiveSelf());
}

namespace {

// A toggle (on) with an "on" and an "off" object, events that a counter writes down, and a dimming
// overlay canvas; the canvas the toggle sits in has sorting order 5.
std::string ToggleScene(bool useEvents, bool useOnEnableEvents) {
    return std::string(R"({"version": 1, "objects": [{"name": "Canvas", "transform": {"type": "RectTransform"},
      "components": [{"type": "Canvas", "fields": {"_sortingOrder": 5}}], "children": [
        {"id": "onObject", "name": "On Object", "active": false},
        {"id": "offObject", "name": "Off Object"},
        {"id": "overlay", "name": "Overlay", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}]},
        {"id": "on", "name": "On Events", "active": false, "components": [{"type": "Counter"}]},
        {"id": "switch", "name": "Switch", "active": false, "transform": {"type": "RectTransform"}, "components": [
          {"type": "Toggle", "fields": {"_isOn": true}},
          {"type": "UIToggle", "fields": {"_fadeDisabledCanvas": "overlay", "_onObjects": ["onObject"],
             "_offObjects": ["offObject"], "_useEvents": )") +
           (useEvents ? "true" : "false") + R"(, "_useOnEnableEvents": )" + (useOnEnableEvents ? "true" : "false") +
           R"(, "_onToggleOn": [{"target": "on", "method": "Add", "argument": "on"}],
             "_onToggleOff": [{"target": "on", "method": "Add", "argument": "off"}],
             "_onEnableToggleOn": [{"target": "on", "method": "Add", "argument": "enable on"}],
             "_onEnableToggleOff": [{"target": "on", "method": "Add", "argument": "enable off"}]}}]}]}]})";
}

}  // namespace

// Writes down what the toggle's events said.
class Counter : public engine::Component {
public:
    std::vector<std::string> heard;
    void Add(std::string what) { heard.push_back(std::move(what)); }
    static void DeclareFields(engine::Declaration<Counter>& d) { d.Method("Add", &Counter::Add); }
};
GR_REGISTER_COMPONENT(Counter);

TEST(UIToggleTest, MirrorsTheStateOntoObjectsAndEventsAndDimsWhileNotInteractable) {
    const struct {
        bool useEvents, useOnEnableEvents;
        std::vector<std::string> heard;  // after enable, off, on
    } cases[] = {
        {true, false, {"on", "off", "on"}},
        {true, true, {"enable on", "off", "on"}},
        {false, true, {"enable on"}},
        {false, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.useEvents) + std::to_string(c.useOnEnableEvents));
        TestWorld w;
        engine::SceneLoader::LoadText(ToggleScene(c.useEvents, c.useOnEnableEvents), "toggle.json");
        engine::SceneObject& sw = *w.GetWorld().FindObject("Switch");
        engine::SceneObject& onObject = *w.GetWorld().FindObject("On Object");
        engine::SceneObject& offObject = *w.GetWorld().FindObject("Off Object");
        engine::SceneObject& overlay = *w.GetWorld().FindObject("Overlay");
        Counter* counter = w.GetWorld().FindObject("On Events")->GetComponent<Counter>();
        sw.SetActive(true);
        EXPECT_TRUE(onObject.ActiveSelf());
        EXPECT_FALSE(offObject.ActiveSelf());
        // The overlay sorts over the toggle's canvas, and stays hidden while the toggle can be used.
        EXPECT_TRUE(overlay.GetComponent<engine::Canvas>()->OverrideSorting());
        EXPECT_EQ(overlay.GetComponent<engine::Canvas>()->SortingOrder(), 6);
        EXPECT_FALSE(overlay.ActiveSelf());

        auto* toggle = sw.GetComponent<engine::Toggle>();
        toggle->SetIsOn(false);
        EXPECT_FALSE(onObject.ActiveSelf());
        EXPECT_TRUE(offObject.ActiveSelf());
        toggle->SetIsOn(true);
        EXPECT_EQ(counter->heard, c.heard);

        auto* ui = sw.GetComponent<library::UIToggle>();
        ui->SetIsInteractable(false);
        EXPECT_FALSE(ui->IsInteractable());
        EXPECT_TRUE(overlay.ActiveSelf());
        ui->SetIsInteractable(true);
        EXPECT_FALSE(overlay.ActiveSelf());

        // Disabled, it stops listening.
        ui->SetEnabled(false);
        toggle->SetIsOn(false);
        EXPECT_TRUE(onObject.ActiveSelf());
    }
}
