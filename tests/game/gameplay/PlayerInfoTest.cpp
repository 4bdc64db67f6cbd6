/*
 * Runs the player's progression in scenes made to order: bonuses choose the shown skin, gear is
 * worn on the skins, and the two together lead to a failed run or to god mode. Stage writes the
 * scene as JSON, LoadStage loads it and returns the player of the running Game, and the fixture's
 * Load adds animator parameters and event counters. Tests that need several scenes in a loop call
 * LoadStage with a fresh TestWorld for each pass. Results are often read after stepping time
 * forward, so that tweens can run.
 */
#include "game/gameplay/PlayerInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/content/Template.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/assets/Material.h"
#include "engine/render/components/SkinnedMeshRenderer.h"
#include "engine/render/components/SpriteRenderer.h"
#include "engine/testing/TestWorld.h"
#include "game/core/Game.h"
#include "game/flow/LevelFlow.h"
#include "game/gameplay/AnimatorHash.h"
#include "game/gameplay/CharacterSkin.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/Gear.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "library/camera/TargetCamera.h"

using engine::Vector3;
using engine::testing::TestWorld;
using game::CharacterSkin;
using game::Gear;
using game::PlayerInfo;

namespace {

// The order matters: PieceOn casts the positions 0, 1 and 2 to Gear::GearSet, and Stage picks the
// skin's field for a set by the same numbers.
const char* const SetNames[] = {"Grapplor", "Dance", "Cat"};
const char* const SlotNames[] = {"Head", "Chest", "Gloves", "Foot"};
// The slot of each of a set's six places on a skin.
const char* const PieceSlots[] = {"Head", "Chest", "Gloves", "Gloves", "Foot", "Foot"};

// What a test may vary about the scene. The defaults give four skins, which change at 5, 10 and 15
// bonuses, and three materials per mesh, enough for the entries 1 and 2 that the gear dresses.
struct StageOptions {
    int skins = 4;
    const char* targetedSet = "Grapplor";
    bool tandrelMode = false;
    int materialsPerMesh = 3;
};

// A runner with a row of skins, each carrying its eighteen hidden pieces ("s<skin>.<set>.<k>"), a
// game that knows it, and a UI root with a HUD, touch steering and an end screen.
std::string Stage(const StageOptions& o) {
    std::string skins, skinIds;
    for (int s = 0; s < o.skins; ++s) {
        const std::string id = "skin" + std::to_string(s);
        skinIds += (s ? ", \"" : "\"") + id + "\"";
        std::string arrays, pieces;
        for (int set = 0; set < 3; ++set) {
            std::string list;
            for (int k = 0; k < 6; ++k) {
                const std::string pid = "s" + std::to_string(s) + "." + SetNames[set] + "." + std::to_string(k);
                // The separator carries the opening quote, so the first id gets only a quote and
                // the later ones a comma as well, with no comma left over at the end.
                list += (k ? ", \"" : "\"") + pid + "\"";
                // Each piece leads with a comma, because the target and the body come before the
                // pieces in the skin's list of children.
                pieces += ", {\"id\": \"" + pid + "\", \"name\": \"" + SetNames[set] + " " + std::to_string(k) +
                          "\", \"active\": false, \"components\": [{\"type\": \"Gear\", \"fields\": {\"_slot\": \"" +
                          PieceSlots[k] + "\", \"_set\": \"" + SetNames[set] + "\"}}]}";
            }
            const std::string field = set == 0 ? "_grapplorGear" : set == 1 ? "_danceGear" : "_catGear";
            arrays += ", \"" + field + "\": [" + list + "]";
        }
        std::string materials;
        for (int m = 0; m < o.materialsPerMesh; ++m)
            materials += (m ? ", " : "") + std::string("\"Materials/Gear/Dance\"");
        // Skin 0 alone is written as active; the others start hidden and wait for the bonus count.
        // The ids built from the skin's id here, such as skin0.mesh and skin0.target, must agree
        // between the fields and the children.
        skins += std::string(s ? ", " : "") + "{\"id\": \"" + id + "\", \"name\": \"Skin " + std::to_string(s) +
                 "\", \"active\": " + (s == 0 ? "true" : "false") +
                 ", \"components\": [{\"type\": \"Animator\", \"id\": \"" + id +
                 ".animator\"}, {\"type\": \"CharacterSkin\", \"fields\": {\"Mesh\": \"" + id +
                 ".mesh\", \"Animator\": \"" + id + ".animator\", \"Target\": \"" + id + ".target\"" + arrays +
                 "}}], \"children\": [{\"id\": \"" + id +
                 ".target\", \"name\": \"Target\", \"transform\": {\"position\": [0, 1.3, 0]}}, {\"id\": \"" + id +
                 ".mesh\", \"name\": \"Body\", \"components\": [{\"type\": \"SkinnedMeshRenderer\", \"fields\": "
                 "{\"_materials\": [" +
                 materials + "]}}]}" + pieces + "]}";
    }
    // The raw text is closed and opened again wherever a value goes in, so each inserted string
    // has to be a complete JSON fragment for its place.
    return std::string(R"({"version": 1, "objects": [
      {"id": "game", "name": "Game",
       "components": [{"type": "Game", "fields": {"_player": "runner"}}, {"type": "LevelFlow"}]},
      {"id": "level", "name": "Level", "components": [{"type": "LevelInfo", "fields": {"_tandrelMode": )") +
           (o.tandrelMode ? "true" : "false") + R"(}}]},
      {"id": "runner", "name": "Runner",
       "components": [{"type": "GameCharacter"}, {"type": "PlayerInput", "fields": {"_xThreshHold": 2.5}},
                      {"type": "PlayerInfo", "fields": {
                         "_skins": [)" +
           skinIds + R"(], "_target": "baseScale", "_dressedMaterial": "Materials/Gear/Grapplor",
                         "_bonusPopupTemplate": {"template": "Templates/BonusPopup"},
                         "_malusPopupTemplate": {"template": "Templates/MalusPopup"},
                         "_speedFX": "speedFx", "_targetedSet": ")" +
           o.targetedSet + R"("}}],
       "children": [
         {"id": "baseScale", "name": "Scale Reference", "transform": {"scale": [1.5, 2, 3]}},
         {"id": "speedFx", "name": "Speed FX", "active": false},
         {"id": "skins", "name": "Skins", "children": [)" +
           skins + R"(]}]},
      {"id": "ui", "name": "UI", "components": [{"type": "GameUI", "fields": {
         "_hudCanvasGroup": "hud", "_playerInput": "steering", "_endScreen": "endScreen"}}],
       "children": [
         {"id": "hud", "name": "HUD", "components": [{"type": "CanvasGroup"}]},
         {"id": "steering", "name": "Steering",
          "components": [{"type": "EventTrigger", "id": "trigger"},
                         {"type": "UIPlayerInput", "fields": {"_moveJoystickTrigger": "trigger"}}]},
         {"id": "endScreen", "name": "End Screen", "active": false, "components": [{"type": "UIEndScreen"}]}]}
    ]})";
}

// The gear templates that pickups hand over.
Gear& GearTemplate(const char* set, const char* slot) {
    engine::Template* t = engine::Resources::Load(std::string("Templates/Gear.") + set + "." + slot);
    // Thrown and not asserted, because the fatal gtest assertions return without a value and do
    // not fit a function that returns a reference.
    if (t == nullptr) throw std::runtime_error(std::string("no gear template for ") + set + " " + slot);
    return *t->Root().GetComponent<Gear>();
}

// Needs a living TestWorld. The player is reached through the Game component, whose _player field
// names the runner, so both have to be in the loaded text.
PlayerInfo& LoadStage(const StageOptions& options = {}) {
    engine::SceneLoader::LoadText(Stage(options), "progression.json");
    return *game::Game::Instance().Player();
}

// Gives each test a new world and counters that start at zero. Nothing is loaded by itself: a test
// calls Load first, with its own options where needed, and the player and character pointers stay
// null until then.
class PlayerInfoTest : public ::testing::Test {
protected:
    void Load(const StageOptions& options = {}) {
        w.SetScreen(1080, 1920);
        player = &LoadStage(options);
        character = player->GameCharacter();
        // The parameters the progression drives, on every skin's animator.
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddParameter("IsMoving", engine::AnimatorParameterType::Bool);
        controller->AddParameter("MoveSpeed", engine::AnimatorParameterType::Float);
        controller->AddParameter("LimpingLegs", engine::AnimatorParameterType::Float);
        controller->AddState(controller->AddLayer("Base Layer"), "Run", nullptr);
        controller->Finalize();
        // The skins share one controller, hidden ones included, because a later skin change makes
        // another skin's animator the one to be driven.
        for (const auto& skin : player->Skins()) skin->Animator()->SetController(controller);
        // The counters are connected after the scene is loaded, so events raised by the loading
        // itself are not in them, while those of the step that follows are.
        player->OnBonusChanged.AddListener([this] { ++bonusEvents; });
        player->OnGearChanged.AddListener([this] { ++gearEvents; });
        player->OnGodModeActive.AddListener([this] { ++godModeEvents; });
        w.Step();
    }

    CharacterSkin& Skin(int i) const { return *player->Skins()[static_cast<std::size_t>(i)]; }
    // Finds a piece through the skin's own list for the set. k runs from 0 to 5: head, chest, two
    // gloves, two foot pieces. A name other than Grapplor or Dance is taken as Cat.
    engine::SceneObject& PieceOn(int skin, const char* set, int k) const {
        const int setIndex = std::string(set) == "Grapplor" ? 0 : std::string(set) == "Dance" ? 1 : 2;
        return (*Skin(skin).GetSet(static_cast<Gear::GearSet>(setIndex)))[static_cast<std::size_t>(k)]->Owner();
    }
    // The skins whose models are shown.
    std::vector<int> ShownSkins() const {
        // Collects all visible skins and does not stop at the first, so comparing with a list of
        // one also proves that no second skin was left on.
        std::vector<int> shown;
        for (std::size_t i = 0; i < player->Skins().size(); ++i)
            if (player->Skins()[i]->Owner().ActiveSelf()) shown.push_back(static_cast<int>(i));
        return shown;
    }
    // Popups showing: the ones that ended wait inactive in the pool.
    int Popups(std::string_view name) const {
        int n = 0;
        const engine::Transform& t = player->GetTransform();
        for (std::size_t i = 0; i < t.ChildCount(); ++i) {
            const engine::SceneObject& child = t.GetChild(i).Owner();
            n += child.Name() == name && child.ActiveSelf() ? 1 : 0;
        }
        return n;
    }
    void AddBonuses(int n) {
        for (int i = 0; i < n; ++i) player->AddBonus();
    }
    // Puts the pieces on in the order head, chest, gloves, foot, so the set is complete only with
    // the last call.
    void WearFull(const char* set) {
        for (const char* slot : SlotNames) player->AddGear(GearTemplate(set, slot));
    }

    mutable TestWorld w;
    PlayerInfo* player = nullptr;
    game::GameCharacter* character = nullptr;
    int bonusEvents = 0;
    int gearEvents = 0;
    int godModeEvents = 0;
};

TEST_F(PlayerInfoTest, StartsOnTheFirstSkinWithNothingCollected) {
    Load();
    EXPECT_EQ(player->BonusCount(), 0);
    EXPECT_EQ(player->ShapeIndex(), 0);
    EXPECT_EQ(ShownSkins(), std::vector<int>{0});
    EXPECT_EQ(character->Skin(), &Skin(0));
    EXPECT_FALSE(player->IsGodMode());
    // The addresses are compared, so the player must use the game's own settings record and not a
    // copy of it.
    EXPECT_EQ(player->Data(), &game::Game::Instance().Data()->PlayerInfo);
    EXPECT_EQ(bonusEvents + gearEvents + godModeEvents, 0);
}

TEST(PlayerInfoRowTest, SkinsFollowTheBonusCountForEveryRowLength) {
    // The thresholds in the table follow 15 / (skins - 1) in whole numbers, but at least 1: three
    // skins give 7, so the changes come at 7 and 14, while 20 skins give 0, raised to 1. A single
    // skin has no later skin and so no threshold.
    struct Case {
        int skins;
        std::vector<int> firstBonusOfSkin;  // the bonus count at which each later skin shows
    };
    // A row longer than the bonus range moves one skin per bonus.
    const Case cases[] = {
        {1, {}}, {2, {15}}, {3, {7, 14}}, {4, {5, 10, 15}}, {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skins);
        TestWorld world;
        StageOptions options;
        options.skins = c.skins;
        PlayerInfo& p = LoadStage(options);
        // Counts the thresholds already reached. Four skins at 12 bonuses have passed 5 and 10,
        // which gives index 2. Twenty skins end at index 15, so the last four of them are never
        // shown.
        auto expected = [&c](int n) {
            int index = 0;
            for (int first : c.firstBonusOfSkin) index += n >= first ? 1 : 0;
            return std::min(index, c.skins - 1);
        };
        for (int n = 1; n <= 16; ++n) {
            p.AddBonus();
            const int count = std::min(n, 15);
            ASSERT_EQ(p.BonusCount(), count);
            ASSERT_EQ(p.ShapeIndex(), expected(count)) << "at " << count << " bonuses";
            ASSERT_EQ(p.GameCharacter()->Skin(), p.Skins()[static_cast<std::size_t>(expected(count))].Get());
        }
        // The first malus leads from 15 to 14, and the pass with -1 tries one more at zero. The
        // way down has to meet the same thresholds as the way up.
        for (int n = 14; n >= -1; --n) {
            p.AddMalus();
            const int count = std::max(n, 0);
            ASSERT_EQ(p.BonusCount(), count);
            ASSERT_EQ(p.ShapeIndex(), expected(count)) << "back at " << count << " bonuses";
        }
    }
}

TEST_F(PlayerInfoTest, BonusesAndMalusesRaiseEventsAndPopupsOnlyWhenTheyCount) {
    Load();
    player->AddMalus();  // nothing to take away
    EXPECT_EQ(bonusEvents, 0);
    EXPECT_EQ(Popups("Malus Popup"), 0);

    AddBonuses(3);
    EXPECT_FLOAT_EQ(player->BonusPercent(), 0.2f);
    EXPECT_EQ(bonusEvents, 3);
    // The three calls come without any time passing between them, so no popup has ended and each
    // bonus needs one of its own.
    EXPECT_EQ(Popups("Bonus Popup"), 3);

    AddBonuses(2);
    EXPECT_EQ(ShownSkins(), std::vector<int>{1});
    player->AddMalus();  // 5 -> 4: back to the first skin
    EXPECT_EQ(ShownSkins(), std::vector<int>{0});
    EXPECT_EQ(Popups("Malus Popup"), 1);

    // The count stands at 4, so eleven more reach exactly 15 and all of them count.
    AddBonuses(11);
    EXPECT_EQ(player->BonusCount(), 15);
    EXPECT_FLOAT_EQ(player->BonusPercent(), 1.0f);
    const int events = bonusEvents;
    w.StepSeconds(1);  // every popup so far is gone
    EXPECT_EQ(Popups("Bonus Popup") + Popups("Malus Popup"), 0);
    player->AddBonus();  // the 16th changes nothing
    EXPECT_EQ(bonusEvents, events);
    EXPECT_EQ(Popups("Bonus Popup"), 0);
    EXPECT_EQ(ShownSkins(), std::vector<int>{3});
}

TEST_F(PlayerInfoTest, APopupGrowsInRisesFadesAndGoes) {
    Load();
    engine::Template& bonusTemplate = *engine::Resources::Load("Templates/BonusPopup");
    const engine::Transform& prototype = bonusTemplate.Root().GetTransform();
    player->AddBonus();
    engine::Transform* popup = player->GetTransform().Find("Bonus Popup");
    ASSERT_NE(popup, nullptr);
    auto* sprite = popup->Owner().GetComponent<engine::SpriteRenderer>();
    EXPECT_EQ(popup->LocalPosition(), prototype.LocalPosition());

    w.Step(0.0);  // the tweens take their start values
    EXPECT_NEAR(sprite->GetColor().a, 0.0f, 1e-6f);
    EXPECT_NEAR(popup->LocalScale().x, 0.5f * prototype.LocalScale().x, 1e-5f);

    // After 0.4 seconds the first half is over: fully opaque and at the template's size. The
    // height is noted now because the rise belongs to the second half.
    w.StepSeconds(0.4);
    EXPECT_NEAR(sprite->GetColor().a, 1.0f, 1e-5f);
    EXPECT_NEAR((popup->LocalScale() - prototype.LocalScale()).Magnitude(), 0.0f, 1e-5f);
    const float heightBefore = popup->Position().y;

    // The two halves add up to 0.8 seconds. Stopping at 0.4 + 0.3995 = 0.7995 shows the end values
    // while the popup is still active.
    w.StepSeconds(0.3995);  // just before the end: risen and faded, not yet gone
    ASSERT_EQ(player->GetTransform().Find("Bonus Popup"), popup);
    EXPECT_NEAR(popup->Position().y - heightBefore, 1.0f, 1e-3f);
    EXPECT_NEAR(sprite->GetColor().a, 0.0f, 1e-3f);
    w.Step();
    w.Step();
    // Back in the pool, hidden under the runner.
    EXPECT_FALSE(popup->Owner().ActiveSelf());
    EXPECT_EQ(Popups("Bonus Popup"), 0);

    // The next popup is the same object, shown from the template's placement and colour again.
    player->AddBonus();
    // The pointer from the first bonus is checked again, so a reused popup must drop the raised
    // position and the transparency left over from its last run.
    EXPECT_TRUE(popup->Owner().ActiveSelf());
    EXPECT_EQ(popup->LocalPosition(), prototype.LocalPosition());
    w.Step(0.0);
    EXPECT_NEAR(sprite->GetColor().a, 0.0f, 1e-6f);
    w.StepSeconds(0.4);
    EXPECT_NEAR(sprite->GetColor().a, 1.0f, 1e-5f);
    EXPECT_NEAR((popup->LocalScale() - prototype.LocalScale()).Magnitude(), 0.0f, 1e-5f);
    EXPECT_EQ(popup->LocalPosition(), prototype.LocalPosition());
}

TEST_F(PlayerInfoTest, PunchesStretchTheSkinsForBonusesAndSquashThemForMaluses) {
    Load();
    // Base scale (1.5, 2, 3): the bonus punch is (0.2 b - 0.4 on x and z, 0.2 b on y).
    const Vector3 bonusPunch(-0.1f, 0.4f, 0.2f);
    // With the base scale from Stage, x is 0.2 * 1.5 - 0.4 = -0.1, y is 0.2 * 2 = 0.4 and z is 0.2
    // * 3 - 0.4 = 0.2. A malus uses the same vector turned round, which the sign expresses.
    for (int sign : {1, -1}) {
        SCOPED_TRACE(sign);
        if (sign < 0) player->AddBonus();  // something to take away
        // Lets a punch that is still running finish, so that the scales stored next are the
        // resting ones.
        w.StepSeconds(0.5);
        std::vector<Vector3> rest;
        for (const auto& skin : player->Skins()) rest.push_back(skin->Target()->LocalScale());
        sign > 0 ? player->AddBonus() : player->AddMalus();
        float furthest = 0;
        for (int frame = 0; frame < 18; ++frame) {
            w.Step();
            for (std::size_t i = 0; i < rest.size(); ++i) {
                // A product with the punch that is not negative means the scale has moved towards
                // it and has not swung back past rest; the small allowance covers rounding.
                const Vector3 offset = player->Skins()[i]->Target()->LocalScale() - rest[i];
                // Every skin swings along the punch, hidden ones too.
                EXPECT_GE(Vector3::Dot(offset, bonusPunch * static_cast<float>(sign)), -1e-5f);
                furthest = std::max(furthest, offset.y * static_cast<float>(sign));
            }
        }
        // The y part of the punch is 0.4, so the swing has to come near that value and may not go
        // beyond it.
        EXPECT_GT(furthest, 0.3f);
        EXPECT_LE(furthest, 0.4f + 1e-4f);
        w.StepSeconds(0.2);
        for (std::size_t i = 0; i < rest.size(); ++i)
            EXPECT_NEAR((player->Skins()[i]->Target()->LocalScale() - rest[i]).Magnitude(), 0.0f, 1e-5f);
    }
}

TEST_F(PlayerInfoTest, AQuickSecondPunchStartsFromRestNotFromTheSwing) {
    Load();
    const Vector3 rest = Skin(0).Target()->LocalScale();
    player->AddBonus();
    w.StepSeconds(0.03);
    // Makes sure that the second bonus really falls into the first swing; without a visible offset
    // here the test would prove nothing.
    ASSERT_GT((Skin(0).Target()->LocalScale() - rest).Magnitude(), 0.05f);
    player->AddBonus();
    // If the second punch took the swung scale as its base, the target would settle there and not
    // at the stored scale.
    w.StepSeconds(0.5);
    EXPECT_NEAR((Skin(0).Target()->LocalScale() - rest).Magnitude(), 0.0f, 1e-5f);
}

TEST_F(PlayerInfoTest, APieceOfTheTargetedSetReplacesAWrongOneInTheSameSlot) {
    Load();
    player->AddGear(GearTemplate("Dance", "Head"));
    EXPECT_EQ(gearEvents, 1);
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(PieceOn(s, "Dance", 0).ActiveSelf()) << "skin " << s;
        EXPECT_EQ(Skin(s).GetGear(Gear::SlotType::Head), PieceOn(s, "Dance", 0).GetComponent<Gear>());
    }
    // The wrong gear count is a float and is read after 0.6 seconds, which gives it time to
    // settle. The animator's LimpingLegs parameter has to arrive at the same value.
    w.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(character->WrongGearCount(), 1.0f);
    EXPECT_FLOAT_EQ(Skin(0).Animator()->GetFloat(game::AnimatorHash::LimpingLegs), 1.0f);

    player->AddGear(GearTemplate("Grapplor", "Head"));
    EXPECT_EQ(gearEvents, 2);
    // One entry for the slot: the new piece takes the place of the old one and does not join it.
    ASSERT_EQ(player->Gears().size(), 1u);
    EXPECT_EQ(player->Gears()[0].set, Gear::GearSet::Grapplor);
    for (int s = 0; s < 4; ++s) {
        EXPECT_FALSE(PieceOn(s, "Dance", 0).ActiveSelf());
        EXPECT_TRUE(PieceOn(s, "Grapplor", 0).ActiveSelf());
    }
    w.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(character->WrongGearCount(), 0.0f);

    player->AddGear(GearTemplate("Grapplor", "Head"));  // already worn
    EXPECT_EQ(gearEvents, 2);
    EXPECT_EQ(player->Gears().size(), 1u);
}

TEST_F(PlayerInfoTest, GlovesAndFootPiecesShowInPairs) {
    Load();
    player->AddGear(GearTemplate("Cat", "Gloves"));
    player->AddGear(GearTemplate("Dance", "Foot"));
    // Places 2 and 3 are the gloves, 4 and 5 the foot pieces. GetGear answers with the first of a
    // pair, and with null for the chest, which was never filled.
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(PieceOn(s, "Cat", 2).ActiveSelf());
        EXPECT_TRUE(PieceOn(s, "Cat", 3).ActiveSelf());
        EXPECT_TRUE(PieceOn(s, "Dance", 4).ActiveSelf());
        EXPECT_TRUE(PieceOn(s, "Dance", 5).ActiveSelf());
        EXPECT_EQ(Skin(s).GetGear(Gear::SlotType::Gloves), PieceOn(s, "Cat", 2).GetComponent<Gear>());
        EXPECT_EQ(Skin(s).GetGear(Gear::SlotType::Foot), PieceOn(s, "Dance", 4).GetComponent<Gear>());
        EXPECT_EQ(Skin(s).GetGear(Gear::SlotType::Chest), nullptr);
    }
    player->AddGear(GearTemplate("Dance", "Gloves"));
    EXPECT_FALSE(PieceOn(0, "Cat", 2).ActiveSelf());
    EXPECT_FALSE(PieceOn(0, "Cat", 3).ActiveSelf());
    EXPECT_TRUE(PieceOn(0, "Dance", 3).ActiveSelf());
    EXPECT_EQ(Skin(0).GetSet(static_cast<Gear::GearSet>(7)), nullptr);
}

TEST(PlayerInfoRowTest, GrapplorGlovesAndFootPiecesDressTheMeshesByTheShownSkin) {
    struct Case {
        int bonuses;
        const char* slot;
        std::size_t entry;
    };
    // The material entry depends on the slot and on the shown skin. With four skins, 0 bonuses
    // show skin 0, 5 show skin 1 and 12 show skin 2. Gloves use entry 1 on skin 0 but entry 2 on
    // skin 1; foot pieces use entry 2 on skin 0 but entry 1 on skin 2.
    const Case cases[] = {{0, "Gloves", 1}, {0, "Foot", 2}, {5, "Gloves", 2}, {12, "Foot", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.slot) + " at " + std::to_string(c.bonuses));
        TestWorld world;
        PlayerInfo& p = LoadStage();
        for (int i = 0; i < c.bonuses; ++i) p.AddBonus();
        p.AddGear(GearTemplate("Dance", c.slot));  // other sets leave the meshes alone
        for (const auto& skin : p.Skins())
            for (const auto& m : skin->Mesh()->SharedMaterials()) ASSERT_EQ(m->AssetPath(), "Materials/Gear/Dance");
        p.AddGear(GearTemplate("Grapplor", c.slot));
        // Hidden skins are dressed too, at the entry chosen by the shown skin and not by their own
        // place in the row.
        for (const auto& skin : p.Skins()) {
            const auto& materials = skin->Mesh()->SharedMaterials();
            for (std::size_t i = 0; i < materials.size(); ++i)
                EXPECT_EQ(materials[i]->AssetPath(), i == c.entry ? "Materials/Gear/Grapplor" : "Materials/Gear/Dance");
        }
    }
}

TEST_F(PlayerInfoTest, AMeshWithTooFewMaterialsIsReportedAndLeftAlone) {
    StageOptions options;
    options.materialsPerMesh = 2;
    Load(options);
    // Drops whatever the loading logged, so that the errors counted below come from the gear
    // alone.
    w.ClearLogs();
    player->AddGear(GearTemplate("Grapplor", "Foot"));  // entry 2 on the first skin
    // One error for each of the four skins: two materials have the entries 0 and 1, and entry 2 is
    // wanted on all of them.
    EXPECT_EQ(w.CountLogs(engine::LogType::Error), 4u);
    EXPECT_TRUE(w.HasLogContaining("Skin 3"));
    EXPECT_EQ(Skin(0).Mesh()->SharedMaterials()[1]->AssetPath(), "Materials/Gear/Dance");
    EXPECT_TRUE(PieceOn(0, "Grapplor", 4).ActiveSelf());  // the piece is worn all the same
}

TEST_F(PlayerInfoTest, TheThirdWrongPieceFailsTheRunWithTheCameraMove) {
    Load();
    w.StepSeconds(1);
    library::TargetCamera& rig = library::TargetCamera::Instance();
    game::GameUI& ui = game::GameUI::Instance();
    ASSERT_TRUE(ui.ControlEnabled());
    engine::SceneObject& endScreen = ui.EndScreen()->Owner();

    // Two wrong pieces in different slots leave the run going at the normal speed; it takes a
    // third to fail it.
    player->AddGear(GearTemplate("Dance", "Head"));
    player->AddGear(GearTemplate("Cat", "Chest"));
    w.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(character->MoveSpeed(), game::GameCharacter::BaseMoveSpeed);
    EXPECT_FALSE(ui.IsHUDHidden());

    player->AddGear(GearTemplate("Dance", "Foot"));
    // The stop, the locked steering and the hidden HUD must hold right after the call, before any
    // time has passed. The position is stored to prove that the runner stays there and that the
    // camera ends up aimed at it.
    const Vector3 stoppedAt = player->GetTransform().Position();
    EXPECT_EQ(character->MoveSpeed(), 0.0f);
    EXPECT_FALSE(ui.ControlEnabled());
    EXPECT_TRUE(ui.IsHUDHidden());
    const float yawBefore = rig.Yaw();
    // The checks from here on fall at 1.0, 1.9 and 2.1 seconds after the failure, which places the
    // opening of the end screen between the last two.
    w.StepSeconds(1.0);
    // Half way through the swing (its tweens carry the facility's default ease).
    EXPECT_GT(rig.Yaw(), yawBefore + 5.0f);
    EXPECT_LT(rig.Yaw(), 45.0f);
    w.StepSeconds(0.9);
    EXPECT_FALSE(endScreen.ActiveSelf());
    EXPECT_NEAR((player->GetTransform().Position() - stoppedAt).Magnitude(), 0.0f, 1e-5f);
    w.StepSeconds(0.2);
    EXPECT_TRUE(endScreen.ActiveSelf());
    EXPECT_NEAR(rig.Pitch(), 30.0f, 1e-3f);
    EXPECT_NEAR(rig.Yaw(), 50.0f, 1e-3f);
    EXPECT_NEAR(rig.FOV(), 40.0f, 1e-3f);
    EXPECT_NEAR((rig.TargetPosition() - stoppedAt).Magnitude(), 0.0f, 1e-3f);
    // This brings the time since the failure to 2.7 seconds, enough for the count to settle at 3,
    // one for each wrong piece.
    w.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(character->WrongGearCount(), 3.0f);
    EXPECT_FALSE(player->IsGodMode());
}

// The progression only stops the runner and reports the failure; what the player sees of it is
// the level flow's. With the flow switched off the screen and the camera stay as they were.
TEST_F(PlayerInfoTest, AFailedRunIsReportedOnceAtTheThirdWrongPieceAndAgainAtEachSkinChange) {
    Load();
    // Switched off after Load, so the scene has started as usual and only the flow's reaction to
    // the failure is missing.
    w.GetWorld().FindObject("Game")->GetComponent<game::LevelFlow>()->SetEnabled(false);
    int failures = 0;
    player->OnRunFailed.AddListener([&failures] { ++failures; });
    game::GameUI& ui = game::GameUI::Instance();
    library::TargetCamera& rig = library::TargetCamera::Instance();
    const float yaw = rig.Yaw();

    player->AddGear(GearTemplate("Dance", "Head"));
    player->AddGear(GearTemplate("Cat", "Chest"));
    EXPECT_EQ(failures, 0);
    player->AddGear(GearTemplate("Dance", "Foot"));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(character->MoveSpeed(), 0.0f);
    // The same piece again changes nothing, so it fails nothing again.
    player->AddGear(GearTemplate("Dance", "Foot"));
    EXPECT_EQ(failures, 1);
    // A skin change checks the gear again, and the failure is played again.
    player->AddBonus();
    // One bonus leaves skin 0 in place, as the first threshold is 5, and the gear is still checked
    // again. Listeners must therefore expect more than one report for the same three pieces.
    EXPECT_EQ(failures, 2);

    // Longer than the 2.1 seconds by which the end screen is open when the flow is on, so a
    // delayed reaction would be noticed.
    w.StepSeconds(2.5);
    EXPECT_TRUE(ui.ControlEnabled());
    EXPECT_FALSE(ui.IsHUDHidden());
    EXPECT_FALSE(ui.EndScreen()->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(rig.Yaw(), yaw);
}

TEST(PlayerInfoRowTest, GodModeStartsWithTheLastConditionEitherWay) {
    for (bool gearFirst : {true, false}) {
        SCOPED_TRACE(gearFirst ? "gear first" : "bonuses first");
        TestWorld world;
        PlayerInfo& p = LoadStage();
        int godModeStarts = 0;
        p.OnGodModeActive.AddListener([&godModeStarts] { ++godModeStarts; });
        if (gearFirst) {
            for (const char* slot : SlotNames) p.AddGear(GearTemplate("Grapplor", slot));
            // 14 bonuses are one short, so the full gear does not start god mode yet. The
            // fifteenth has to start it although the gear was put on long before.
            for (int i = 0; i < 14; ++i) p.AddBonus();
            EXPECT_FALSE(p.IsGodMode());
            p.AddBonus();
        } else {
            for (int i = 0; i < 15; ++i) p.AddBonus();
            for (const char* slot : {"Head", "Chest", "Gloves"}) p.AddGear(GearTemplate("Grapplor", slot));
            p.AddGear(GearTemplate("Dance", "Foot"));
            EXPECT_FALSE(p.IsGodMode()) << "a piece of another set does not complete the set";
            p.AddGear(GearTemplate("Grapplor", "Foot"));
        }
        EXPECT_TRUE(p.IsGodMode());
        EXPECT_EQ(godModeStarts, 1);
    }
}

TEST_F(PlayerInfoTest, GodModeSpeedsUpWidensTheViewAndFreezesProgress) {
    Load();
    w.StepSeconds(0.5);
    library::TargetCamera& rig = library::TargetCamera::Instance();
    WearFull("Grapplor");
    AddBonuses(15);
    ASSERT_TRUE(player->IsGodMode());
    EXPECT_EQ(godModeEvents, 1);
    EXPECT_FLOAT_EQ(character->MoveSpeed(), game::GameCharacter::BaseMoveSpeed * 2.5f);
    // Skin 3 is the one shown at 15 bonuses, so its animator is the one that must receive the new
    // speed.
    EXPECT_FLOAT_EQ(Skin(3).Animator()->GetFloat(game::AnimatorHash::MoveSpeed), 1.5f);
    EXPECT_TRUE(player->SpeedFX()->ActiveSelf());
    w.StepSeconds(0.25);
    EXPECT_NEAR(rig.FOV(), 90.0f, 1e-3f);
    EXPECT_NEAR(rig.PositionSmoothTime(), 0.05f, 1e-6f);

    // Stored after the start of god mode, since reaching it raised events of its own. The three
    // calls that follow may leave no trace in count, events or visible pieces.
    const int bonuses = bonusEvents, gears = gearEvents;
    player->AddMalus();
    player->AddGear(GearTemplate("Cat", "Head"));
    player->AddBonus();
    EXPECT_EQ(player->BonusCount(), 15);
    EXPECT_EQ(bonusEvents, bonuses);
    EXPECT_EQ(gearEvents, gears);
    EXPECT_FALSE(PieceOn(0, "Cat", 0).ActiveSelf());

    player->GoToGodMod();  // once on, a second switch-on adds nothing
    // Still 2.5 times the base speed; applying the factor a second time would give 6.25.
    EXPECT_FLOAT_EQ(character->MoveSpeed(), game::GameCharacter::BaseMoveSpeed * 2.5f);
    EXPECT_EQ(godModeEvents, 1);
}

TEST_F(PlayerInfoTest, GoToGodModIgnoresTheConditions) {
    Load();
    player->GoToGodMod();
    EXPECT_TRUE(player->IsGodMode());
    EXPECT_EQ(player->BonusCount(), 0);
    EXPECT_FLOAT_EQ(character->MoveSpeed(), game::GameCharacter::BaseMoveSpeed * 2.5f);
    player->SetIsGodMode(false);  // only the flag goes
    EXPECT_FALSE(player->IsGodMode());
    // Clearing the flag does not undo the effects, so the runner keeps the higher speed.
    EXPECT_FLOAT_EQ(character->MoveSpeed(), game::GameCharacter::BaseMoveSpeed * 2.5f);
}

TEST_F(PlayerInfoTest, TheLevelModeStartsAtFifteenBonusesQuietly) {
    StageOptions options;
    options.tandrelMode = true;
    Load(options);
    // All fifteen bonuses are there at once, with the last skin shown and no popup. They do not
    // start god mode, since the gear is still missing.
    EXPECT_EQ(player->BonusCount(), 15);
    EXPECT_EQ(ShownSkins(), std::vector<int>{3});
    EXPECT_EQ(character->Skin(), &Skin(3));
    EXPECT_EQ(Popups("Bonus Popup"), 0);
    EXPECT_FALSE(player->IsGodMode());

    WearFull("Grapplor");
    EXPECT_TRUE(player->IsGodMode());
    // A count of 1 also shows that the fifteen starting bonuses raised no event once the listeners
    // were connected.
    EXPECT_EQ(bonusEvents, 1) << "god mode is announced to the bonus meter too";
}

TEST_F(PlayerInfoTest, ABareProgressionWarnsAndStaysHarmless) {
    // The fixture's Load is passed over because its scene brings skins, a character and a UI, and
    // the runner here has none of them. The fixture's player pointer stays null, so the test takes
    // its own reference.
    engine::SceneLoader::LoadText(R"({"version": 1, "objects": [
        {"name": "Game", "components": [{"type": "Game", "fields": {"_player": "runner"}}, {"type": "LevelFlow"}]},
        {"id": "runner", "name": "Runner", "components": [{"type": "PlayerInfo"}]}]})",
                                  "bare.json");
    PlayerInfo& p = *game::Game::Instance().Player();
    EXPECT_TRUE(w.HasLogContaining("no GameCharacter"));
    EXPECT_TRUE(w.HasLogContaining("no skins"));
    // The count stops at 15 even without a skin to show, and the single malus after the loop makes
    // it 14.
    for (int i = 0; i < 20; ++i) p.AddBonus();
    p.AddMalus();
    // Grapplor's four pieces come first and complete that set, but with the count at 14 the bonus
    // condition for god mode is not met.
    for (const char* set : SetNames)
        for (const char* slot : SlotNames) p.AddGear(GearTemplate(set, slot));
    w.StepSeconds(1);
    EXPECT_EQ(p.BonusCount(), 14);
    // Minus one means that there is no skin to point at; a row with skins starts at index 0.
    EXPECT_EQ(p.ShapeIndex(), -1);
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
}

}  // namespace
