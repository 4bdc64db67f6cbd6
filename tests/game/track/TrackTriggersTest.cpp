/*
 * Checks what happens when a runner collider enters a track zone: pickups, a jump, the tap
 * finisher and player zones with delayed events. Zone writes the scene text of one trigger box,
 * TrackStage loads it beside a runner whose move speed is 0, and a test then moves single
 * colliders into the box and steps the world. As the runner does not run by itself, contacts come
 * from the moves a test makes. The two fixtures keep the world, the stage and the zone component
 * for their tests, and PlayerTriggerTest also records the game time of each event.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/routine/Routines.h"
#include "game/gameplay/Gear.h"
#include "game/track/PickUps.h"
#include "game/track/PlayerTrigger.h"
#include "game/track/TapTrigger.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIFinisherTap.h"
#include "tests/game/track/TrackStage.h"

namespace game {
namespace {

using engine::Vector3;
using engine::testing::TestWorld;
using game::testing::TrackStage;

// Returns one scene object as JSON, without a comma after it, so callers join several with ", ".
// The component argument is pasted in as it is and has to be a complete JSON object. The box is 2
// wide, 2 high and 1 deep, with its centre 1 above the position: a zone at z = 10 covers z from
// 9.5 to 10.5 and y from 0 to 2.
std::string Zone(const std::string& name, const Vector3& at, const std::string& component) {
    return R"({"name": ")" + name + R"(", "transform": {"position": [)" + std::to_string(at.x) + ", " +
           std::to_string(at.y) + ", " + std::to_string(at.z) + R"(]},
      "components": [{"type": "BoxCollider", "fields": {"_isTrigger": true, "_center": [0, 1, 0], "_size": [2, 2, 1]}},
                     )" +
           component + "]}";
}

// --- pickups

TEST(PickUpsTest, EachKindReachesTheProgressionAndThePickupGoes) {
    // The zones stand 10 apart and are 1 deep, so a collider sent to one of them cannot reach its
    // neighbour.
    TestWorld w;
    TrackStage stage(w, Zone("Bonus", {0, 0, 10}, R"({"type": "PickUps", "fields": {"_type": "Bonus"}})") + ", " +
                            Zone("Malus", {0, 0, 20}, R"({"type": "PickUps", "fields": {"_type": "Malus"}})") + ", " +
                            Zone("Bonus 2", {0, 0, 30}, R"({"type": "PickUps", "fields": {"_type": "Bonus"}})") + ", " +
                            Zone("Gear", {0, 0, 40}, R"({"type": "PickUps", "fields": {"_type": "Gear",
                                  "_gearTemplate": {"template": "Templates/Gear.Grapplor.Head"}}})"));
    PlayerInfo& player = stage.Player();
    // Touch also brings the collider back to its place on the runner, so the same front collider
    // can be used for the next zone.
    stage.Touch(stage.RunnerCollider(0), stage.Find("Bonus"));
    EXPECT_EQ(player.BonusCount(), 1);
    // The pickup has to be out of the world by the time Touch returns, not merely switched off.
    EXPECT_EQ(w.GetWorld().FindObject("Bonus"), nullptr);
    stage.Touch(stage.RunnerCollider(0), stage.Find("Malus"));
    // The malus takes back the one bonus collected before it: 1 - 1 = 0.
    EXPECT_EQ(player.BonusCount(), 0);
    EXPECT_EQ(w.GetWorld().FindObject("Malus"), nullptr);
    stage.Touch(stage.RunnerCollider(0), stage.Find("Bonus 2"));
    stage.Touch(stage.RunnerCollider(0), stage.Find("Gear"));
    ASSERT_EQ(player.Gears().size(), 1u);
    EXPECT_EQ(player.Gears()[0].slot, Gear::SlotType::Head);
    EXPECT_EQ(player.Gears()[0].set, Gear::GearSet::Grapplor);
    EXPECT_EQ(w.GetWorld().FindObject("Gear"), nullptr);
}

TEST(PickUpsTest, ABonusInGodModeIsTakenAwayAndChangesNothing) {
    TestWorld w;
    TrackStage stage(w, Zone("Bonus", {0, 0, 10}, R"({"type": "PickUps", "fields": {"_type": "Bonus"}})"));
    PlayerInfo& player = stage.Player();
    player.AddBonus();
    player.GoToGodMod();
    // The speed is set to 0 again after the mode change, so that the runner stands still for the
    // contact whatever speed the change left.
    stage.Character().SetMoveSpeed(0);
    w.Step();
    int bonusEvents = 0;
    // The listener is added only now, so the bonus given during the setup is not counted among the
    // events.
    player.OnBonusChanged.AddListener([&bonusEvents] { ++bonusEvents; });
    const int32_t bonuses = player.BonusCount();
    const int32_t skin = player.ShapeIndex();
    stage.Touch(stage.RunnerCollider(2), stage.Find("Bonus"));
    EXPECT_EQ(player.BonusCount(), bonuses);
    EXPECT_EQ(player.ShapeIndex(), skin);
    EXPECT_EQ(bonusEvents, 0);
    EXPECT_EQ(w.GetWorld().FindObject("Bonus"), nullptr);
}

TEST(PickUpsTest, TwoRunnerCollidersReachingItInOneStepCountOnce) {
    TestWorld w;
    TrackStage stage(w, Zone("Bonus", {0, 0, 10}, R"({"type": "PickUps", "fields": {"_type": "Bonus"}})"));
    // The zone is 1 deep: the front three colliders (0.25 apart) land in it together.
    stage.Runner().GetTransform().SetPosition({0, 0, 9.75f});
    stage.StepPhysics();
    // A pickup that answered each collider would give more than 1 here, since its object can still
    // be there when the second contact of the same step is reported.
    EXPECT_EQ(stage.Player().BonusCount(), 1);
    EXPECT_EQ(w.GetWorld().FindObject("Bonus"), nullptr);
}

TEST(PickUpsTest, OnlyTheRunnersCollidersPickItUp) {
    TestWorld w;
    TrackStage stage(w, Zone("Bonus", {0, 0, 10}, R"({"type": "PickUps", "fields": {"_type": "Bonus"}})"));
    // A collider of the runner's root itself has no runner above it.
    engine::SceneObject& stray = w.Create("Stray");
    // It starts 5 to the side, outside the 2 wide zone, so the contact comes from Touch and not
    // from creating the collider.
    stray.GetTransform().SetPosition({5, 0, 0});
    engine::Collider& c = stray.AddComponent<engine::BoxCollider>();
    stage.Touch(c, stage.Find("Bonus"));
    EXPECT_EQ(stage.Player().BonusCount(), 0);
    EXPECT_NE(w.GetWorld().FindObject("Bonus"), nullptr);
}

// --- jump zones

TEST(JumpTriggerTest, TheRunnerJumpsToTheLandingPoint) {
    TestWorld w;
    TrackStage stage(w, Zone("Jump", {0, 0, 10}, R"({"type": "JumpTrigger", "fields": {"_target": "landing"}})") +
                            R"(, {"id": "landing", "name": "Landing", "transform": {"position": [0, 0, 30]}})");
    // Only the collider goes to the zone; the runner's root is still at the origin when the jump
    // starts. With a move speed of 0, the jump alone has to carry it to z = 30.
    stage.MoveTo(stage.RunnerCollider(0), {0, 0, 10});
    EXPECT_TRUE(stage.Character().IsJumping());
    // The extra 0.1 s lets the jump finish whatever the rounding of the steps.
    w.StepSeconds(GameCharacter::JumpDuration + 0.1);
    EXPECT_FALSE(stage.Character().IsJumping());
    EXPECT_NEAR(stage.Runner().GetTransform().Position().z, 30.0f, 0.01f);
}

// --- the tap finisher zone

class TapTriggerTest : public ::testing::Test {
protected:
    // The finisher starts inactive and is linked to the UI by its id, so a test can see the zone
    // switch it on. The members are set up in the order of their declaration: the world has to
    // come before the stage that is loaded into it.
    TapTriggerTest()
        : stage(w, Zone("Tap", {0, 0, 10}, R"({"type": "TapTrigger"})") + R"(,
            {"id": "flow", "name": "Level Flow", "components": [{"type": "LevelFlow"}]},
            {"id": "ui", "name": "UI", "components": [{"type": "GameUI", "fields": {"_finisherTap": "finisher"}}],
             "children": [{"id": "finisher", "name": "Finisher Tap", "active": false,
                           "components": [{"type": "UIFinisherTap"}]}]})") {
        tap = stage.Find("Tap").GetComponent<TapTrigger>();
        finisher = &stage.Find("Finisher Tap");
    }

    TestWorld w;
    TrackStage stage;
    TapTrigger* tap = nullptr;
    engine::SceneObject* finisher = nullptr;
};

TEST_F(TapTriggerTest, ShowsTheFinisherAndHidesItAboutFiveScaledSecondsLaterLoggingOnce) {
    EXPECT_FALSE(finisher->ActiveSelf());
    EXPECT_FALSE(tap->TimerIsRunning());
    stage.MoveTo(stage.RunnerCollider(0), {0, 0, 10});
    EXPECT_TRUE(finisher->ActiveSelf());
    EXPECT_TRUE(tap->TimerIsRunning());
    // The runner's other colliders come in meanwhile and change nothing.
    for (int i = 1; i < 5; ++i) stage.MoveTo(stage.RunnerCollider(i), {0, 0, 10});

    // Half speed from here on: the countdown is on game time.
    engine::Time::SetTimeScale(0.5f);
    // StepSeconds counts unscaled time, hence the factor 2: 9.2 s at half speed are 4.6 s of game
    // time. The five moves before took up to 0.2 s at full speed, so the countdown is at about 4.8
    // s and still running.
    w.StepSeconds(2 * 4.6);
    EXPECT_TRUE(finisher->ActiveSelf());
    EXPECT_EQ(w.CountLogs("Time has run out!"), 0u);
    // Another 0.5 s of game time brings it to about 5.3 s, past the end.
    w.StepSeconds(2 * 0.5);
    EXPECT_FALSE(finisher->ActiveSelf());
    EXPECT_FALSE(tap->TimerIsRunning());
    // The remaining time ends at exactly 0, although the last step goes past the end.
    EXPECT_EQ(tap->TimeRemaining(), 0.0f);
    // More time after the end must not write the message again.
    w.StepSeconds(3);
    EXPECT_EQ(w.CountLogs("Time has run out!"), 1u);
    EXPECT_FALSE(finisher->ActiveSelf());
}

// --- player zones with delayed events

class PlayerTriggerTest : public ::testing::Test {
protected:
    // The stage is made here and not in the constructor because each test gives its own delays.
    // The listeners are added before a test moves any collider, so no contact goes unrecorded.
    void Build(const std::string& fields) {
        stage = std::make_unique<TrackStage>(w, Zone("Zone", {0, 0, 10},
                                                     R"({"type": "PlayerTrigger", "fields": {)" + fields + "}}"));
        zone = stage->Find("Zone").GetComponent<PlayerTrigger>();
        zone->OnPlayerEnter.AddListener([this] { enters.push_back(engine::Time::GameTime()); });
        zone->OnPlayerExit.AddListener([this] { exits.push_back(engine::Time::GameTime()); });
    }

    // Before the world: taking the world down ends the contacts, and the zone reports them.
    std::vector<double> enters;
    std::vector<double> exits;
    TestWorld w;
    std::unique_ptr<TrackStage> stage;
    PlayerTrigger* zone = nullptr;
};

TEST_F(PlayerTriggerTest, WithoutDelayEachColliderRaisesItsEventsInTheFrameOfTheContact) {
    Build(R"("EnterDelay": {"Min": 0, "Max": 0}, "ExitDelay": {"Min": 0, "Max": 0})");
    engine::Collider& front = stage->RunnerCollider(0);
    front.GetTransform().SetPosition({0, 0, 10});
    // One long step instead of MoveTo, which takes two frames: the event has to be there after the
    // very frame of the contact.
    w.Step(0.05);  // at least one physics step
    EXPECT_EQ(enters.size(), 1u);
    stage->MoveTo(stage->RunnerCollider(1), {0, 0, 10});
    // The front collider is still inside, so the zone counts colliders and not visits of the
    // runner as a whole.
    EXPECT_EQ(enters.size(), 2u);
    EXPECT_TRUE(exits.empty());
    front.GetTransform().SetPosition({0, 0, 0});
    w.Step(0.05);
    // Collider 1 stays in the zone, so there is one exit and not two.
    EXPECT_EQ(exits.size(), 1u);
}

TEST_F(PlayerTriggerTest, ADelayedEventComesBetweenTheBoundsOfItsDelay) {
    Build(R"("EnterDelay": {"Min": 1, "Max": 2})");
    std::vector<double> contacts;
    for (int i = 0; i < 5; ++i) {
        stage->RunnerCollider(i).GetTransform().SetPosition({0, 0, 10});
        w.Step(0.05);
        contacts.push_back(engine::Time::GameTime());
    }
    // The contacts are 0.05 s apart, so even the first has waited only about 0.2 s of its minimum
    // of 1 s.
    EXPECT_TRUE(enters.empty());
    // 2.1 s is longer than the greatest delay, so all five events are due; the 0.01 s steps keep
    // the recorded times close to the drawn ones.
    w.StepSeconds(2.1, 0.01);
    ASSERT_EQ(enters.size(), 5u);
    std::sort(enters.begin(), enters.end());
    // Each wait starts in its contact's frame; order among them depends on the draws.
    EXPECT_GE(enters.front(), contacts.front() + 1.0 - 0.06);
    // The 0.02 s allow for two of the fine steps, since an event can only come on a frame.
    EXPECT_LE(enters.back(), contacts.back() + 2.0 + 0.02);
    EXPECT_TRUE(exits.empty());  // the exit delay was left to its default: no delay, no exits yet
}

TEST_F(PlayerTriggerTest, DisablingTheZoneDropsPendingEvents) {
    Build(R"("EnterDelay": {"Min": 1, "Max": 2})");
    stage->MoveTo(stage->RunnerCollider(0), {0, 0, 10});
    // Half a second is less than the minimum delay, so the event is certainly still waiting when
    // the zone is switched off.
    w.StepSeconds(0.5);
    zone->SetEnabled(false);
    // A delayed event waits in a routine owned by the zone, and disabling the zone has to end it
    // at once.
    EXPECT_EQ(engine::Routines::CountOwnedBy(*zone), 0u);
    zone->SetEnabled(true);
    // Longer than the greatest delay of 2 s: switching the zone on again must not bring the
    // dropped event back.
    w.StepSeconds(3);
    EXPECT_TRUE(enters.empty());
    // Switched off, it raises nothing for new contacts either.
    zone->SetEnabled(false);
    // Collider 1 has not been in the zone yet, so this is a new contact and not the old one
    // continued.
    stage->MoveTo(stage->RunnerCollider(1), {0, 0, 10});
    w.StepSeconds(3);
    EXPECT_TRUE(enters.empty());
    EXPECT_EQ(w.CountLogs(engine::LogType::Error), 0u);
}

TEST_F(PlayerTriggerTest, CollidersOfOtherObjectsAreIgnored) {
    Build(R"("EnterDelay": {"Min": 0, "Max": 0})");
    engine::SceneObject& stray = w.Create("Stray");
    stray.GetTransform().SetPosition({5, 0, 0});
    engine::Collider& c = stray.AddComponent<engine::BoxCollider>();
    // The delay is 0, so an accepted contact would already have raised its event when MoveTo
    // returns.
    stage->MoveTo(c, {0, 0, 10});
    EXPECT_TRUE(enters.empty());
    // The runner's root carries the progression: a collider on the root itself counts too.
    engine::Collider& root = stage->Runner().AddComponent<engine::BoxCollider>();
    (void)root;
    stage->Runner().GetTransform().SetPosition({0, 0, 9});
    stage->StepPhysics();
    EXPECT_FALSE(enters.empty());
}

}  // namespace
}  // namespace game
