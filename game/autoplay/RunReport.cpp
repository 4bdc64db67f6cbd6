/*
 * Gathers a level's result into one line of JSON and notices when its end screen has been up long
 * enough. ReadGame copies values from the player, the UI and the player's scene, and ToJson prints
 * them beside the frame and time counters, which ReadGame leaves alone. RunMonitor keeps its own
 * timer at the end of the frame. Both ask EndScreenActive, so the outcome and the timer share one
 * idea of a finished run.
 */
#include "game/autoplay/RunReport.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/serialization/JsonValues.h"
#include "game/core/Game.h"
#include "game/flow/LevelFlow.h"
#include "game/gameplay/EndTrigger.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIEndScreen.h"
#include "game/ui/UIFinisherTap.h"

namespace game {

namespace {

bool EndScreenActive() {
    if (!GameUI::HasInstance()) return false;
    const UIEndScreen* end = GameUI::Instance().EndScreen();
    return end != nullptr && end->Owner().ActiveInHierarchy();
}

}  // namespace

void RunReport::ReadGame() {
    if (!Game::HasInstance()) return;
    const PlayerInfo* player = Game::Instance().Player();
    if (player == nullptr) return;
    bonus = player->BonusCount();
    godMode = player->IsGodMode();
    // Emptied first, so that a second read doesn't list the same pieces twice.
    gear.clear();
    for (const PlayerInfo::WornGear& worn : player->Gears())
        gear.push_back(std::string(Gear::GearSetName(worn.set)) + "." + std::string(Gear::SlotTypeName(worn.slot)));
    if (GameUI::HasInstance())
        if (const UIFinisherTap* finisher = GameUI::Instance().FinisherTap()) meter = finisher->Bonus();
    std::vector<engine::SceneObject*> roots;
    player->Owner().GetScene().GetRootObjects(roots);
    scene = std::string(player->Owner().GetScene().Name());
    for (engine::SceneObject* root : roots)
        if (const LevelFlow* flow = root->GetComponentInChildren<LevelFlow>(true)) {
            level = flow->LevelNumber();
            break;
        }
    for (engine::SceneObject* root : roots)
        if (const EndTrigger* end = root->GetComponentInChildren<EndTrigger>(true)) {
            wall = end->ChosenWall();
            break;
        }
    // Relies on godMode having been read above; with no end screen up, outcome keeps its earlier
    // value.
    if (EndScreenActive()) outcome = godMode ? "complete" : "failed";
}

std::string RunReport::ToJson() const {
    // Rounded so that a replay, which reaches the same state, prints the same line; through text,
    // so the shortest form of the double is the rounded decimal.
    auto round = [](double v, int digits) {
        char text[64];
        // A float meter of 0.1 widens to about 0.100000001; the text "0.1000" reads back as the
        // double that prints as 0.1.
        std::snprintf(text, sizeof text, "%.*f", digits, v);
        return std::strtod(text, nullptr);
    };
    engine::json::Json j;
    j["level"] = level;
    j["scene"] = scene;
    j["outcome"] = outcome;
    j["bonus"] = bonus;
    j["gear"] = gear;
    j["godMode"] = godMode;
    j["meter"] = round(meter, 4);
    j["wall"] = wall >= 0 ? engine::json::Json(wall) : engine::json::Json(nullptr);
    j["frames"] = frames;
    j["simulatedSeconds"] = round(simulatedSeconds, 3);
    j["wallSeconds"] = round(wallSeconds, 3);
    return j.dump();
}

RunMonitor& RunMonitor::Install(engine::World& world, bool quitAtEnd, double holdSeconds) {
    return world.AddOwnedSystem<RunMonitor>({engine::FramePhase::EndOfFrame}, world, quitAtEnd, holdSeconds);
}

void RunMonitor::OnPhase(engine::FramePhase phase) {
    if (phase != engine::FramePhase::EndOfFrame) return;
    if (!EndScreenActive()) {
        // A restart takes the end screen away: the next run is watched afresh.
        _shownFor = -1;
        _over = false;
        return;
    }
    // The first frame shown counts as 0 and later ones add their time: with a hold of 1.0 and
    // frames of 0.25, the run is over on the fifth.
    _shownFor = _shownFor < 0 ? 0 : _shownFor + engine::Time::UnscaledDeltaTime();
    // The flag keeps the quit request to one per showing of the end screen.
    if (!_over && _shownFor >= _holdSeconds) {
        _over = true;
        if (_quitAtEnd) _world->RequestQuit(0);
    }
}

}  // namespace game
