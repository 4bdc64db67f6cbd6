/*
 * Drives the HUD, the interactable button, the FPS and version labels and the screen-wide event
 * trigger inside a TestWorld that moves only when a test steps it. The HUD tests share a fixture
 * that loads a small level and change it through the player; the others load scene text of their
 * own, or call a widget's static functions directly. Results are read back from what the widgets
 * show, or from CallCounter components that the scene text wires to their events. Where a test
 * sets the screen size, it does so before loading the scene. Tables of steps hold running totals,
 * so their rows depend on the order they are in.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/math/Color.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/UIImage.h"
#include "game/core/Game.h"
#include "game/gameplay/CharacterSkin.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIButton.h"
#include "game/ui/UIEventTrigger.h"
#include "game/ui/UIFPS.h"
#include "game/ui/VersionInfos.h"
#include "tests/game/ui/CallCounter.h"
#include "tests/game/ui/SmallLevel.h"

using engine::testing::TestWorld;
using game::testing::CallCounter;

namespace {

// ---------------------------------------------------------------- the HUD of the game UI part

constexpr const char* Level = game::testing::SmallLevel;

// Builds the resource name from both parts, so "Grapplor" and "Head" load
// "Templates/Gear.Grapplor.Head". The reference is to the Gear on the template's own root, not to
// a piece placed in the level. A missing template throws with its name, since a reference cannot
// stand for "none".
game::Gear& GearTemplate(const std::string& set, const std::string& slot) {
    engine::Template* t = engine::Resources::Load("Templates/Gear." + set + "." + slot);
    if (t == nullptr) throw std::runtime_error("no gear template for " + set + " " + slot);
    return *t->Root().GetComponent<game::Gear>();
}

// Each test gets a fresh fixture from gtest, and with it a new world, player and HUD, so bonuses
// and gear never carry over from one test to the next.
class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The portrait size comes first so that the level is loaded against it; the test of
        // ignored areas relies on it when it picks a point outside the doll.
        w.SetScreen(750, 1334);
        engine::SceneLoader::LoadText(Level, "hud level");
        player = game::Game::Instance().Player();
        // The HUD object is looked up once and kept, because the tests switch it off and on and
        // still need to reach its children meanwhile.
        hud = &game::GameUI::Instance().Owner().GetTransform().Find("HUD")->Owner();
        // One frame runs before the test body, so the tests start from a level that has already
        // been stepped.
        w.Step();
    }
    // Paths are relative to the HUD object, with a slash between levels, and must exist. The
    // lookup is made anew at each call and also reaches inactive children, which is what lets the
    // tests assert that something is hidden.
    engine::SceneObject& Hud(const char* path) { return hud->GetTransform().Find(path)->Owner(); }
    engine::UIImage& HudImage(const char* path) { return *Hud(path).GetComponent<engine::UIImage>(); }
    // Needs a player with at least one skin. The doll is compared with this skin alone, even if
    // the player has more.
    game::CharacterSkin& FirstSkin() { return *player->Skins()[0].Get(); }

    TestWorld w;
    // Both pointers are borrowed from the level loaded into the world above; the fixture never
    // deletes them, and they are of use only while that world lives.
    game::PlayerInfo* player = nullptr;
    engine::SceneObject* hud = nullptr;
};

TEST_F(HudTest, TheBonusMeterFillsTowardsGodModeAndShowsItsBadgeOnlyWhenFull) {
    // The values sit around the limit of 15: one below it, at it and one past it. The 16th bonus
    // must leave the fill at 1 and the caption at 15/15 instead of running over.
    const struct {
        int bonuses;
        float fill;
        bool badge;
    } cases[] = {{0, 0.0f, false}, {1, 1.0f / 15, false}, {14, 14.0f / 15, false}, {15, 1.0f, true}, {16, 1.0f, true}};
    int given = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bonuses);
        // The count of given bonuses lives outside the loop, so each row adds only the difference:
        // going from the row of 1 to the row of 14 adds 13.
        for (; given < c.bonuses; ++given) player->AddBonus();
        // The world is not stepped after AddBonus, so the meter has to follow within the call
        // itself and not in some later frame.
        EXPECT_FLOAT_EQ(HudImage("Bonus Meter/Fill").FillAmount(), c.fill);
        EXPECT_EQ(Hud("Bonus Meter/Full Badge").ActiveSelf(), c.badge);
        // The number under the bar, and its shadow with it.
        const std::string count = "BONUS " + std::to_string(std::min(c.bonuses, 15)) + "/15";  // 15 at most
        EXPECT_EQ(Hud("Bonus Meter/Caption/Label").GetComponent<engine::Text>()->GetText(), count);
        EXPECT_EQ(Hud("Bonus Meter/Caption/Shadow").GetComponent<engine::Text>()->GetText(), count);
    }
}

TEST_F(HudTest, AHiddenHudStopsListeningAndCatchesUpWhenShownAgain) {
    player->AddBonus();
    hud->SetActive(false);
    // Together with the one given before hiding, this makes 15, exactly a full meter, so the stale
    // and the fresh fill are easy to tell apart.
    for (int i = 0; i < 14; ++i) player->AddBonus();
    player->AddGear(GearTemplate("Grapplor", "Head"));
    // Still the value from before the HUD was hidden: one bonus of 15, although the player now has
    // 15 and wears a head piece.
    EXPECT_FLOAT_EQ(HudImage("Bonus Meter/Fill").FillAmount(), 1.0f / 15);
    EXPECT_FALSE(Hud("Gear Doll/Head").ActiveSelf());

    // Showing the HUD must read the player's present state, as the changes made meanwhile were not
    // heard. No step follows, so the catching up belongs to the activation itself.
    hud->SetActive(true);
    EXPECT_FLOAT_EQ(HudImage("Bonus Meter/Fill").FillAmount(), 1.0f);
    EXPECT_TRUE(Hud("Bonus Meter/Full Badge").ActiveSelf());
    EXPECT_TRUE(Hud("Gear Doll/Head").ActiveSelf());
    // Listening again, once: a malus shows at once.
    player->AddMalus();
    // One malus takes one bonus away: 15 - 1 = 14 of 15.
    EXPECT_FLOAT_EQ(HudImage("Bonus Meter/Fill").FillAmount(), 14.0f / 15);
}

TEST_F(HudTest, TheGearDollShowsWhatTheFirstSkinWears) {
    // Ties a gear slot to the doll images that stand for it. A slot with a single image leaves the
    // second entry null, and the loop below skips it.
    struct Worn {
        const char* slot;
        const char* images[2];
    };
    const Worn pieces[] = {{"Head", {"Gear Doll/Head", nullptr}},
                           {"Chest", {"Gear Doll/Chest", nullptr}},
                           {"Gloves", {"Gear Doll/Arm L", "Gear Doll/Arm R"}},
                           {"Foot", {"Gear Doll/Leg L", "Gear Doll/Leg R"}}};
    // With nothing worn all six images are off. This makes the later checks mean something: an
    // image found active was switched on by the gear added in between.
    for (const char* path : {"Gear Doll/Head", "Gear Doll/Chest", "Gear Doll/Arm L", "Gear Doll/Arm R",
                             "Gear Doll/Leg L", "Gear Doll/Leg R"})
        EXPECT_FALSE(Hud(path).ActiveSelf()) << path;
    EXPECT_EQ(HudImage("Gear Doll/Head").GetSprite(), nullptr);

    for (const Worn& piece : pieces) {
        SCOPED_TRACE(piece.slot);
        // Pieces are added one after the other and none is taken off, so all four are worn when
        // the icons are compared below.
        player->AddGear(GearTemplate("Grapplor", piece.slot));
        for (const char* path : piece.images)
            if (path != nullptr) {
                EXPECT_TRUE(Hud(path).ActiveSelf()) << path;
            }
    }
    // Head and chest show the worn pieces' own icons.
    const game::Gear* head = FirstSkin().GetGear(game::Gear::SlotType::Head);
    ASSERT_NE(head, nullptr);
    // Without this check a missing icon would equal an empty image, and the comparison below would
    // pass with nothing shown.
    ASSERT_NE(head->Icon(), nullptr);
    EXPECT_EQ(HudImage("Gear Doll/Head").GetSprite(), head->Icon());
    EXPECT_EQ(HudImage("Gear Doll/Chest").GetSprite(), FirstSkin().GetGear(game::Gear::SlotType::Chest)->Icon());
    // A full set of four pieces is not enough for the badge; that takes god mode, which this test
    // never enters.
    EXPECT_FALSE(Hud("Gear Doll/God Badge").ActiveSelf());
}

TEST_F(HudTest, APieceWhoseObjectIsInactiveCountsAsNotWorn) {
    player->AddGear(GearTemplate("Grapplor", "Head"));
    player->AddGear(GearTemplate("Grapplor", "Gloves"));
    // Both images must be on first, or finding them off later would prove nothing.
    ASSERT_TRUE(Hud("Gear Doll/Head").ActiveSelf());
    ASSERT_TRUE(Hud("Gear Doll/Arm L").ActiveSelf());

    // Reaches the pieces through the skin, so it is the worn ones that go inactive and not the
    // templates. They stay in their slots; only their objects are switched off.
    FirstSkin().GetGear(game::Gear::SlotType::Head)->Owner().SetActive(false);
    FirstSkin().GetGear(game::Gear::SlotType::Gloves)->Owner().SetActive(false);
    player->AddGear(GearTemplate("Grapplor", "Foot"));  // any change of gear refreshes the doll
    EXPECT_FALSE(Hud("Gear Doll/Head").ActiveSelf());
    EXPECT_EQ(HudImage("Gear Doll/Head").GetSprite(), nullptr);
    // One inactive pair of gloves must clear both arms, as a single piece stands behind the two
    // images.
    EXPECT_FALSE(Hud("Gear Doll/Arm L").ActiveSelf());
    EXPECT_FALSE(Hud("Gear Doll/Arm R").ActiveSelf());
    EXPECT_TRUE(Hud("Gear Doll/Leg L").ActiveSelf());
}

TEST_F(HudTest, TheDollsBadgeShowsInGodModeAlsoAfterTheHudWasHidden) {
    player->GoToGodMod();
    EXPECT_TRUE(Hud("Gear Doll/God Badge").ActiveSelf());
    // Switched off by hand so that only a refresh can bring it back. Hiding the HUD leaves a
    // child's own active flag alone, so without this line the last check would pass even if
    // nothing were refreshed.
    Hud("Gear Doll/God Badge").SetActive(false);
    hud->SetActive(false);
    hud->SetActive(true);
    EXPECT_TRUE(Hud("Gear Doll/God Badge").ActiveSelf());
}

TEST_F(HudTest, IgnoredAreasAreSeenThroughTheCameraThatDrawsTheirCanvas) {
    // The game UI draws through the rig's UI camera; an area of it must be hit where it shows.
    const auto* doll = engine::RectTransform::Of(Hud("Gear Doll"));
    std::array<engine::Vector3, 4> corners;
    doll->GetWorldCorners(corners);
    // The camera is asked of the root canvas, found by going up from the doll, so the test
    // projects through the camera that the canvas itself reports.
    engine::Camera* camera = doll->Owner().GetComponentInParent<engine::Canvas>()->RootCanvas().EventCamera();
    ASSERT_NE(camera, nullptr);
    // Corners 0 and 2 lie diagonally opposite, so half their sum is the middle of the rectangle in
    // world space, which the camera then turns into screen pixels.
    const engine::Vector2 centre =
        engine::RectTransformUtility::WorldToScreenPoint(camera, (corners[0] + corners[2]) * 0.5f);
    const std::vector<engine::Ref<engine::RectTransform>> rects{
        engine::Ref<engine::RectTransform>(engine::RectTransform::Of(Hud("Gear Doll")))};
    EXPECT_TRUE(game::ui::UIEventTrigger::Contains(rects, centre));
    // A point near the right edge of the 750 wide screen, away from the doll, shows that the area
    // does not simply take in everything.
    EXPECT_FALSE(game::ui::UIEventTrigger::Contains(rects, engine::Vector2(700, 100)));
}

// ---------------------------------------------------------------- UIButton

constexpr const char* ButtonScene = R"({"version": 1, "objects": [
  {"id": "counter", "name": "Counter", "components": [{"type": "CallCounter", "id": "calls"}]},
  {"id": "onCounter", "name": "On", "components": [{"type": "CallCounter", "id": "ons"}]},
  {"id": "offCounter", "name": "Off", "components": [{"type": "CallCounter", "id": "offs"}]},
  {"id": "canvas", "name": "Canvas", "transform": {"type": "RectTransform"},
   "components": [{"type": "Canvas"}, {"type": "CanvasGroup", "id": "group"}],
   "children": [
     {"id": "button", "name": "Button", "transform": {"type": "RectTransform"},
      "components": [
        {"type": "UIImage"}, {"type": "Button", "id": "buttonComponent"},
        {"type": "UIButton",
         "fields": {"_objectsShownWhenInteractable": ["glow", "arrow"], "_objectsHiddenWhenInteractable": ["lock"],
                    "_onInteractableChanged": [{"target": "calls", "method": "Take"}],
                    "_onInteractable": [{"target": "ons", "method": "Call"}],
                    "_onNotInteractable": [{"target": "offs", "method": "Call"}]}}],
      "children": [
        {"id": "glow", "name": "Glow", "active": false, "transform": {"type": "RectTransform"}},
        {"id": "arrow", "name": "Arrow", "transform": {"type": "RectTransform"}},
        {"id": "lock", "name": "Lock", "transform": {"type": "RectTransform"}}]}
   ]}
]})";

// The button counts as interactable only while both its own flag and that of the canvas group
// above it are set. The events must follow this combined state, not either flag by itself.
TEST(UIButtonTest, FollowsTheButtonsStateOnceAtCreationAndOnceAtEachChange) {
    TestWorld w;
    w.SetScreen(800, 600);
    engine::SceneLoader::LoadText(ButtonScene, "button scene");
    // Bound by reference, so the lists and counters are read live after each step; the world must
    // outlive them. The values list records the flag passed with every change, in order.
    auto& values = w.GetWorld().FindObject("Counter")->GetComponent<CallCounter>()->values;
    auto& ons = w.GetWorld().FindObject("On")->GetComponent<CallCounter>()->calls;
    auto& offs = w.GetWorld().FindObject("Off")->GetComponent<CallCounter>()->calls;
    engine::SceneObject& button = *w.GetWorld().FindObject("Button");
    auto& group = *w.GetWorld().FindObject("Canvas")->GetComponent<engine::CanvasGroup>();
    auto child = [&](const char* name) -> engine::SceneObject& { return button.GetTransform().Find(name)->Owner(); };

    // Each row gives the two flags to set and the whole history expected so far. In "on, but its
    // group is not" both flags change at once, yet the combined state stays false, so no event may
    // be added.
    const struct {
        const char* what;
        bool buttonInteractable;
        bool groupInteractable;
        std::vector<bool> values;
        int ons, offs;
    } steps[] = {
        {"at creation", true, true, {true}, 1, 0},
        {"unchanged", true, true, {true}, 1, 0},
        {"switched off", false, true, {true, false}, 1, 1},
        {"still off", false, true, {true, false}, 1, 1},
        {"on, but its group is not", true, false, {true, false}, 1, 1},
        {"group back", true, true, {true, false, true}, 2, 1},
        {"group off", true, false, {true, false, true, false}, 2, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        button.GetComponent<engine::Button>()->SetInteractable(s.buttonInteractable);
        group.SetInteractable(s.groupInteractable);
        // Several frames pass for each row, so an event that fired in every frame, and not just on
        // a change, would show up as extra entries.
        w.StepFrames(3);
        EXPECT_EQ(values, s.values);
        EXPECT_EQ(ons, s.ons);
        EXPECT_EQ(offs, s.offs);
        // The last recorded value is the present state. Glow starts inactive and Lock active in
        // the scene text, so both must already be flipped at creation.
        const bool on = s.values.back();
        EXPECT_EQ(child("Glow").ActiveSelf(), on);
        EXPECT_EQ(child("Arrow").ActiveSelf(), on);
        EXPECT_EQ(child("Lock").ActiveSelf(), !on);
    }
}

// ---------------------------------------------------------------- UIFPS and VersionInfos

constexpr const char* CounterScene = R"({"version": 1, "objects": [
  {"id": "canvas", "name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"id": "fps", "name": "FPS", "transform": {"type": "RectTransform"},
      "components": [{"type": "Text", "fields": {"_text": "FPS: --"}}, {"type": "UIFPS"}]},
     {"id": "version", "name": "Version", "transform": {"type": "RectTransform"},
      "components": [{"type": "Text", "id": "versionText"}, {"type": "VersionInfos", "fields": {"_text": "versionText"}}]}
   ]}
]})";

// Finds the object by name anywhere in the world; it must exist and carry a Text.
engine::Text& TextOf(TestWorld& w, const char* name) {
    return *w.GetWorld().FindObject(name)->GetComponent<engine::Text>();
}

TEST(UIFPSTest, ShowsTheRoundedRateColouredByHowBadItIs) {
    const struct {
        double frame;
        const char* text;
        engine::Color color;
    } cases[] = {{1.0 / 60, "FPS: 60", engine::Color::White()},
                 {1.0 / 25, "FPS: 25", engine::Color::Yellow()},
                 {1.0 / 8, "FPS: 08", engine::Color::Red()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new world for each rate, so that no frames of the previous rate get into the reading.
        TestWorld w;
        engine::SceneLoader::LoadText(CounterScene, "counters");
        w.StepSeconds(1.2, c.frame);  // the first frame has no time at all: its reading is skipped
        EXPECT_EQ(TextOf(w, "FPS").GetText(), c.text);
        EXPECT_EQ(TextOf(w, "FPS").GetColor(), c.color);
    }
}

TEST(UIFPSTest, AReadingThatTookInAPausedFrameIsSkipped) {
    TestWorld w;
    engine::SceneLoader::LoadText(CounterScene, "counters");
    engine::Text& text = TextOf(w, "FPS");
    // The very first frame has no time: the first interval reads NaN and shows nothing.
    w.StepFrames(13, 0.04);
    EXPECT_EQ(text.GetText(), "FPS: --");
    // Frame by frame up to the first reading, so that the next interval starts now.
    for (int i = 0; i < 20 && text.GetText() != "FPS: 25"; ++i) w.Step(0.04);
    ASSERT_EQ(text.GetText(), "FPS: 25");

    engine::Time::SetTimeScale(0.0f);
    w.StepFrames(3, 0.125);
    engine::Time::SetTimeScale(1.0f);
    w.StepFrames(4, 0.125);  // the interval ends with the paused frames in it: skipped
    EXPECT_EQ(text.GetText(), "FPS: 25");
    w.StepFrames(4, 0.125);  // counted afresh
    // Four frames of 0.125 make half a second and a rate of 1 / 0.125 = 8, padded to two digits.
    // Only an interval free of paused frames gives this.
    EXPECT_EQ(text.GetText(), "FPS: 08");
    EXPECT_EQ(text.GetColor(), engine::Color::Red());
}

TEST(UIFPSTest, AFrameWhoseClockDidNotMoveIsSkippedNotShownAsAHugeNegativeNumber) {
    TestWorld w;
    engine::SceneLoader::LoadText(CounterScene, "counters");
    engine::Text& text = TextOf(w, "FPS");
    // Running (time scale 1) with a step of zero: the rate is infinite, not NaN. The first
    // frame of every world is such a frame, and a window can give more of them.
    w.StepFrames(16, 0.04);
    EXPECT_EQ(text.GetText(), "FPS: --");
    w.StepFrames(12, 0.04);
    ASSERT_EQ(text.GetText(), "FPS: 25");
    // Puts the placeholder back, so that a new reading of 25 can be told from the one already
    // shown.
    text.SetText("FPS: --");
    w.Step(0.0);
    // The interval that holds the zero step shows nothing; the ones after it read 25 again.
    for (int i = 0; i < 40; ++i) {
        w.Step(0.04);
        // Looks at every frame, because a wrong number could stand for just one interval and be
        // gone by the end. Only the two good texts are allowed, and the message names the frame
        // that broke this.
        ASSERT_TRUE(text.GetText() == "FPS: --" || text.GetText() == "FPS: 25") << text.GetText() << " at " << i;
        // The first ten frames, 0.4 seconds, must still show the placeholder: the interval spoiled
        // by the zero step has given no number.
        if (i < 10) {
            EXPECT_EQ(text.GetText(), "FPS: --");
        }
    }
    EXPECT_EQ(text.GetText(), "FPS: 25");
}

TEST(UIFPSTest, FormatsWithTwoDigitsAtLeastAndColoursAtTheBoundaries) {
    // The text is rounded but the colour goes by the exact rate: 9.99 reads "10" and is still red,
    // while 10.0 reads the same and is yellow. Likewise 29.9 and 30.0 both read "30", in yellow
    // and white. Two digits are a minimum, so 144 keeps all three.
    const struct {
        float fps;
        const char* text;
        engine::Color color;
    } cases[] = {{7.4f, "FPS: 07", engine::Color::Red()},     {9.99f, "FPS: 10", engine::Color::Red()},
                 {10.0f, "FPS: 10", engine::Color::Yellow()}, {29.9f, "FPS: 30", engine::Color::Yellow()},
                 {30.0f, "FPS: 30", engine::Color::White()},  {59.6f, "FPS: 60", engine::Color::White()},
                 {0.4f, "FPS: 00", engine::Color::Red()},     {144.0f, "FPS: 144", engine::Color::White()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        EXPECT_EQ(game::UIFPS::Format(c.fps), c.text);
        EXPECT_EQ(game::UIFPS::ColorFor(c.fps), c.color);
    }
}

TEST(VersionInfosTest, LabelsTheVersionInDevelopmentBuildsAndLeavesReleaseBuildsBare) {
    for (const bool development : {true, false}) {
        SCOPED_TRACE(development ? "development build" : "release build");
        TestWorld w;
        // Set before the scene is loaded, so that the components find the kind of build already
        // decided when they come to life.
        w.GetWorld().App().developmentBuild = development;
        engine::SceneLoader::LoadText(CounterScene, "counters");
        w.Step();
        EXPECT_EQ(game::VersionInfos::Version(), engine::Application::Version());
        // A release build switches off the whole object, the FPS counter as well as the version,
        // and does not merely blank the text.
        EXPECT_EQ(w.GetWorld().FindObject("Version")->ActiveSelf(), development);
        EXPECT_EQ(w.GetWorld().FindObject("FPS")->ActiveSelf(), development);
        if (development) {
            EXPECT_EQ(TextOf(w, "Version").GetText(), "v" + engine::Application::Version());
        }
    }
}

// ---------------------------------------------------------------- the game's UIEventTrigger

// An 800 x 600 overlay with two areas to leave alone: the bottom-left 200 x 200 corner and a
// 100 x 100 square round (600, 450). The level's main camera draws the world, not the overlay.
constexpr const char* TriggerScene = R"({"version": 1, "objects": [
  {"id": "camera", "name": "Main Camera", "transform": {"position": [0, 2, -10]},
   "components": [{"type": "Camera", "fields": {"_isMain": true}}]},
  {"id": "downCounter", "name": "Downs", "components": [{"type": "CallCounter", "id": "downs"}]},
  {"id": "upCounter", "name": "Ups", "components": [{"type": "CallCounter", "id": "ups"}]},
  {"id": "enableCounter", "name": "Enables", "components": [{"type": "CallCounter", "id": "enables"}]},
  {"id": "disableCounter", "name": "Disables", "components": [{"type": "CallCounter", "id": "disables"}]},
  {"id": "canvas", "name": "Canvas", "transform": {"type": "RectTransform"}, "components": [{"type": "Canvas"}],
   "children": [
     {"id": "corner", "name": "Corner", "transform": {"type": "RectTransform",
      "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "sizeDelta": [200, 200]}}},
     {"id": "square", "name": "Square", "transform": {"type": "RectTransform",
      "fields": {"anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [100, 100], "anchoredPosition": [600, 450]}}}
   ]},
  {"id": "screen", "name": "Screen Trigger",
   "components": [{"type": "game::ui::UIEventTrigger",
                   "fields": {"_ignoredRects": ["corner", "square"],
                              "_onPointerDown": [{"target": "downs", "method": "Call"}],
                              "_onPointerUp": [{"target": "ups", "method": "Call"}],
                              "_onEnable": [{"target": "enables", "method": "Call"}],
                              "_onDisable": [{"target": "disables", "method": "Call"}]}}]}
]})";

TEST(GameUIEventTriggerTest, PressesAndReleasesOverIgnoredAreasFireNothing) {
    TestWorld w;
    w.SetScreen(800, 600);
    engine::SceneLoader::LoadText(TriggerScene, "trigger scene");
    // Looks the counter up by object name at each call and returns its calls so far, never reset
    // between steps.
    auto count = [&](const char* name) { return w.GetWorld().FindObject(name)->GetComponent<CallCounter>()->calls; };
    auto& input = engine::InputSystem::Of(w.GetWorld());
    w.Step();

    enum Pointer { Mouse, Finger0, Finger1 };
    // A press or release over an ignored area is silent, but each is judged by its own position: a
    // press ignored in the corner still lets the release at (400, 300) count. While the first
    // finger is down, a second one adds neither a press nor a release. The last two rows lie one
    // pixel outside: the square ends at x = 650 and the corner at x = 200.
    const struct {
        const char* what;
        Pointer pointer;
        bool down;
        float x, y;
        int downs, ups;
    } steps[] = {
        {"press in the corner", Mouse, true, 100, 100, 0, 0},
        {"release outside, the press ignored or not", Mouse, false, 400, 300, 0, 1},
        {"press outside", Mouse, true, 400, 300, 1, 1},
        {"release in the square", Mouse, false, 620, 470, 1, 1},
        {"first finger down outside", Finger0, true, 300, 400, 2, 1},
        {"second finger down outside", Finger1, true, 500, 100, 2, 1},
        {"second finger up", Finger1, false, 500, 100, 2, 1},
        {"first finger up in the corner", Finger0, false, 10, 10, 2, 1},
        {"press just beside the square", Mouse, true, 651, 450, 3, 1},
        {"release just beside the corner", Mouse, false, 201, 100, 3, 2},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.pointer == Mouse)
            input.PushMouseButton(0, s.down, s.x, s.y);
        else
            input.PushTouch(s.pointer == Finger0 ? 0 : 1,
                            s.down ? engine::TouchPhase::Began : engine::TouchPhase::Ended, s.x, s.y);
        // The second frame brings no new input, so a pointer that is merely held down or already
        // up must not be counted again.
        w.StepFrames(2);
        EXPECT_EQ(count("Downs"), s.downs);
        EXPECT_EQ(count("Ups"), s.ups);
    }

    // Loading the scene has enabled the trigger once. Below, the counts are read straight after
    // SetActive, with no step, so these events must fire within the call.
    EXPECT_EQ(count("Enables"), 1);
    w.GetWorld().FindObject("Screen Trigger")->SetActive(false);
    EXPECT_EQ(count("Disables"), 1);
    w.GetWorld().FindObject("Screen Trigger")->SetActive(true);
    EXPECT_EQ(count("Enables"), 2);
}

TEST(GameUIEventTriggerTest, ContainsLooksThroughEveryRectangleAndSkipsMissingOnes) {
    TestWorld w;
    w.SetScreen(800, 600);
    engine::SceneLoader::LoadText(TriggerScene, "trigger scene");
    w.Step();
    auto rect = [&](const char* name) {
        return engine::Ref<engine::RectTransform>(engine::RectTransform::Of(*w.GetWorld().FindObject(name)));
    };
    // The empty reference comes first on purpose: it must be passed over without ending the
    // search, or neither real area would be found.
    const std::vector<engine::Ref<engine::RectTransform>> rects{engine::Ref<engine::RectTransform>(), rect("Corner"),
                                                                rect("Square")};
    // The corner includes its own origin (0, 0) and ends at 200, so 199 is in and 201 is out. The
    // square starts at x = 550, which leaves 549 just outside; (400, 300) lies between the two
    // areas.
    const struct {
        float x, y;
        bool inside;
    } points[] = {{0, 0, true},     {199, 199, true},  {201, 100, false},
                  {600, 450, true}, {549, 450, false}, {400, 300, false}};
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        EXPECT_EQ(game::ui::UIEventTrigger::Contains(rects, engine::Vector2(p.x, p.y)), p.inside);
    }
    // With no rectangles nothing is inside, not even the point that the corner area contained
    // above.
    EXPECT_FALSE(game::ui::UIEventTrigger::Contains({}, engine::Vector2(0, 0)));
}

}  // namespace
