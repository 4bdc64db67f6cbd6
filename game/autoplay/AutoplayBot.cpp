#include "game/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "game/core/Game.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/Gear.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/gameplay/PlayerInput.h"
#include "game/track/PickUps.h"
#include "game/ui/GameUI.h"
#include "game/ui/UIFinisherTap.h"
#include "game/ui/UIStartView.h"

namespace game {

namespace {

// The part of the screen the finger stays in.
constexpr float FingerMargin = 0.08f;
constexpr float FingerHeight = 0.35f;
// Half the width of the lane a pickup is taken in (the runner's colliders and the pickup's).
constexpr float CatchHalfWidth = 1.1f;
// What is to be kept away from is given a wider berth: the lane is where the bot aims, and on the
// way there the body passes nearer.
constexpr float AvoidHalfWidth = 1.6f;
// Score lost per unit of sideways travel: with nothing worth moving for, the bot stays put.
constexpr float TravelCost = 0.02f;
constexpr int32_t LaneSamples = 17;
// How far the runner's colliders reach back from its front (track units), with a margin.
constexpr float BodyLength = 2.0f;

engine::InputSystem& Input() { return engine::InputSystem::Current(); }

}  // namespace

std::optional<AutoplayMode> ParseAutoplayMode(std::string_view text) {
    if (text == "win") return AutoplayMode::Win;
    if (text == "lose") return AutoplayMode::Lose;
    return std::nullopt;
}

std::string_view AutoplayModeName(AutoplayMode mode) { return mode == AutoplayMode::Win ? "win" : "lose"; }

AutoplayBot& AutoplayBot::Install(engine::World& world, AutoplayMode mode) {
    return world.AddOwnedSystem<AutoplayBot>({engine::FramePhase::EndOfFrame}, mode);
}

void AutoplayBot::Rescan(PlayerInfo& player) {
    _player = &player;
    _pickups.clear();
    std::vector<PickUps*> found;
    std::vector<engine::SceneObject*> roots;
    player.Owner().GetScene().GetRootObjects(roots);
    for (engine::SceneObject* root : roots) root->GetComponentsInChildren<PickUps>(found, true);
    _pickups.assign(found.begin(), found.end());
    _startView = nullptr;
    for (engine::SceneObject* root : roots)
        if (UIStartView* view = root->GetComponentInChildren<UIStartView>(true)) {
            _startView = view;
            break;
        }
    _targetOffset = 0.0f;
    _fingerDown = false;
    _tappedStart = false;
    _tapPhase = 0;
}

float AutoplayBot::Value(const PickUps& pickup, const PlayerInfo& player) const {
    const bool win = _mode == AutoplayMode::Win;
    switch (pickup.GetType()) {
        case PickUps::Type::Bonus: return win ? (player.IsGodMode() ? 0.0f : 1.0f) : -1.5f;
        case PickUps::Type::Malus: return win ? -2.0f : 1.5f;
        case PickUps::Type::Gear: {
            const Gear* gear = pickup.GearTemplate();
            if (gear == nullptr) return 0.0f;
            const bool rightSet = gear->Set() == player.TargetedSet();
            bool slotDone = false;
            for (const PlayerInfo::WornGear& worn : player.Gears())
                if (worn.slot == gear->Slot() && worn.set == player.TargetedSet()) slotDone = true;
            if (win) return rightSet ? (slotDone ? 0.0f : 4.0f) : -6.0f;
            return rightSet ? -3.0f : 5.0f;
        }
    }
    return 0.0f;
}

void AutoplayBot::Steer(PlayerInfo& player, float dt) {
    GameCharacter* character = player.GameCharacter();
    PlayerInput* steering = character != nullptr ? character->GetComponent<PlayerInput>() : nullptr;
    if (character == nullptr || steering == nullptr) return;
    const float half = steering->XThreshHold();
    const TrackCentreLine& line = character->CentreLine();
    const engine::Transform& body = character->GetTransform();
    const engine::Transform* parent = body.Parent();
    const engine::Vector3 runner = line.ToTrack(body.LocalPosition());

    // Score lanes across the track by the pickups ahead, nearer ones weighing more.
    float score[LaneSamples] = {};
    if (!character->IsJumping()) {
        for (const engine::Ref<PickUps>& ref : _pickups) {
            const PickUps* pickup = ref.Get();
            if (pickup == nullptr || !pickup->Owner().ActiveInHierarchy()) continue;
            const engine::Vector3 world = pickup->GetTransform().Position();
            const engine::Vector3 local = parent != nullptr ? parent->InverseTransformPoint(world) : world;
            const engine::Vector3 at = line.ToTrack(local);
            const float ahead = at.z - runner.z;
            const float value = Value(*pickup, player);
            if (value == 0.0f) continue;
            // Behind, too far, or on a segment after a turn (far off to the side). What is to be
            // kept away from still counts while it is beside the body: the runner's colliders
            // reach back behind its front, and a lane change takes a piece passed a moment ago.
            const float behind = value < 0.0f ? BodyLength : 0.5f;
            const float width = value < 0.0f ? AvoidHalfWidth : CatchHalfWidth;
            if (ahead < -behind || ahead > LookAhead || std::fabs(at.x) > half + width) continue;
            const float weight = value / (1.0f + ahead / 6.0f);
            for (int32_t i = 0; i < LaneSamples; ++i) {
                const float lane = -half + 2.0f * half * static_cast<float>(i) / (LaneSamples - 1);
                const float reach = 1.0f - std::fabs(lane - at.x) / width;
                if (reach > 0) score[i] += weight * reach;
            }
        }
    }
    const float current = steering->MoveTarget().x;
    float best = current;
    float bestScore = -1e9f;
    for (int32_t i = 0; i < LaneSamples; ++i) {
        const float lane = -half + 2.0f * half * static_cast<float>(i) / (LaneSamples - 1);
        const float s = score[i] - TravelCost * std::fabs(lane - current);
        if (s > bestScore) bestScore = s, best = lane;
    }
    // Nothing ahead wants a move: keep the lane (its own score is the baseline).
    const int32_t here = static_cast<int32_t>(std::lround((current + half) / (2.0f * half) * (LaneSamples - 1)));
    if (here >= 0 && here < LaneSamples && bestScore <= score[here]) best = current;
    _targetOffset = best;

    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    if (!_fingerDown) {
        Press(width * 0.5f, height * FingerHeight);
        return;  // the first report after a press only starts the drag
    }
    // The steering's own rule, so the bot's drags move the target exactly as far as it means them to.
    const float pixelsPerUnit = PlayerInput::TrackDragWidthShare * width / (2.0f * half);
    float step = (best - current) * pixelsPerUnit;
    const float limit = LaneChangeSpeed * dt * pixelsPerUnit;
    step = std::clamp(step, -limit, limit);
    if (std::fabs(step) < 0.5f) return;
    const float x = _finger.x + step;
    if (x < width * FingerMargin || x > width * (1.0f - FingerMargin)) {
        // Out of room on the glass: lift, and put the finger down again in the middle.
        Lift();
        return;
    }
    Move(x, _finger.y);
}

void AutoplayBot::TapFinisher() {
    if (_mode != AutoplayMode::Win) return;
    const float width = static_cast<float>(engine::Screen::Width());
    const float height = static_cast<float>(engine::Screen::Height());
    if (_tapPhase == 0) {
        Press(width * 0.5f, height * 0.5f);
        ++_taps;
    } else if (_tapPhase == 1) {
        Lift();
    }
    _tapPhase = (_tapPhase + 1) % TapInterval;
}

void AutoplayBot::Press(float x, float y) {
    _finger = {x, y};
    _fingerDown = true;
    Input().PushTouch(engine::InputSystem::MouseFingerId, engine::TouchPhase::Began, x, y);
}

void AutoplayBot::Move(float x, float y) {
    _finger = {x, y};
    Input().PushTouch(engine::InputSystem::MouseFingerId, engine::TouchPhase::Moved, x, y);
}

void AutoplayBot::Lift() {
    if (!_fingerDown) return;
    _fingerDown = false;
    Input().PushTouch(engine::InputSystem::MouseFingerId, engine::TouchPhase::Ended, _finger.x, _finger.y);
}

void AutoplayBot::OnPhase(engine::FramePhase phase) {
    if (phase != engine::FramePhase::EndOfFrame || !Game::HasInstance()) return;
    PlayerInfo* player = Game::Instance().Player();
    if (player == nullptr) return;
    if (_player.Get() != player) Rescan(*player);
    if (!GameUI::HasInstance()) return;
    if (const UIStartView* view = _startView.Get(); view != nullptr && view->Waiting()) {
        // Down one frame, up the next: the view starts the run on the press.
        if (_fingerDown)
            Lift();
        else
            Press(static_cast<float>(engine::Screen::Width()) * 0.5f,
                  static_cast<float>(engine::Screen::Height()) * 0.5f);
        _tappedStart = true;
        return;
    }
    if (_tappedStart) {
        // The tap that started the run is not a steering finger: lift it before steering.
        _tappedStart = false;
        if (_fingerDown) {
            Lift();
            return;
        }
    }
    GameUI& ui = GameUI::Instance();
    const UIFinisherTap* finisher = ui.FinisherTap();
    if (finisher != nullptr && finisher->Owner().ActiveInHierarchy()) {
        // The steering finger comes off the glass first; taps start on the next frame.
        if (_tapPhase == 0 && _fingerDown) {
            Lift();
            return;
        }
        TapFinisher();
        return;
    }
    if (!ui.ControlEnabled() || ui.IsTimePaused()) {
        Lift();
        _tapPhase = 0;
        return;
    }
    Steer(*player, engine::Time::DeltaTime());
}

}  // namespace game
