/*
 * Measures the track once and then, frame by frame, adds up how far the runner moves to show the
 * ratio on the fill and the marker. OnFrame drives it all: it retries Measure until that succeeds,
 * adds the new movement to the covered distance and hands Progress to Show. Measure also stores
 * the runner's position, so the first movement counted starts where the measured length starts.
 */
#include "game/ui/UIProgressBar.h"

#include <algorithm>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/widgets/UIImage.h"
#include "game/core/Game.h"
#include "game/gameplay/EndTrigger.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"
#include "game/track/RotateTrigger.h"

namespace game {

namespace {

// Distance on the ground plane: y is dropped, so a zone placed above or below the runner does not
// lengthen the track. From (0, 0, 0) to (3, 7, 4) it gives 5.
float Flat(const engine::Vector3& a, const engine::Vector3& b) {
    const engine::Vector3 d(b.x - a.x, 0.0f, b.z - a.z);
    return d.Magnitude();
}

GameCharacter* Runner() {
    if (!Game::HasInstance()) return nullptr;
    const PlayerInfo* player = Game::Instance().Player();
    return player != nullptr ? player->GameCharacter() : nullptr;
}

}  // namespace

float UIProgressBar::Progress() const {
    // The length test also keeps a runner standing on the end zone of a track without turns from
    // causing a division by zero.
    if (!_measured || _trackLength <= 0.0f) return 0.0f;
    return std::clamp(_covered / _trackLength, 0.0f, 1.0f);
}

// Both failing returns come before a field is written, so OnFrame can call this again next frame.
bool UIProgressBar::Measure() {
    const GameCharacter* runner = Runner();
    if (runner == nullptr) return false;
    std::vector<engine::SceneObject*> roots;
    runner->Owner().GetScene().GetRootObjects(roots);
    std::vector<engine::Vector3> turns;
    const EndTrigger* end = nullptr;
    for (const engine::SceneObject* root : roots) {
        std::vector<RotateTrigger*> found;
        root->GetComponentsInChildren<RotateTrigger>(found, true);
        for (const RotateTrigger* turn : found) turns.push_back(turn->GetTransform().Position());
        if (end == nullptr) end = root->GetComponentInChildren<EndTrigger>(true);
    }
    if (end == nullptr) return false;
    _lastPosition = runner->GetTransform().Position();
    engine::Vector3 at = _lastPosition;
    _trackLength = 0.0f;
    // The turns in the order the runner meets them: always the nearest one left.
    while (!turns.empty()) {
        // On a straight line with the runner at 0, turns at 30 and 10 and the end at 50, the legs
        // are 10, 20 and 20, together 50.
        auto next =
            std::min_element(turns.begin(), turns.end(), [&at](const engine::Vector3& a, const engine::Vector3& b) {
                return Flat(at, a) < Flat(at, b);
            });
        _trackLength += Flat(at, *next);
        // Copied before the erase, which invalidates next; the comparison captures at by reference
        // and so measures from this turn in the next round.
        at = *next;
        turns.erase(next);
    }
    _trackLength += Flat(at, end->GetTransform().Position());
    _covered = 0.0f;
    _measured = true;
    return true;
}

void UIProgressBar::OnFrame() {
    if (!_measured && !Measure()) {
        Show(0.0f);
        return;
    }
    if (const GameCharacter* runner = Runner()) {
        const engine::Transform& body = runner->GetTransform();
        const engine::Vector3 position = body.Position();
        const engine::Vector3 moved = position - _lastPosition;
        const engine::Vector3 forward = body.Forward();
        // The dot product with the facing, height left out: a move of (1, 0, 2) while facing (0,
        // 0, 1) adds 2. Backward movement gives a negative value and is cut to 0, so the bar never
        // runs back.
        _covered += std::max(0.0f, moved.x * forward.x + moved.z * forward.z);
        _lastPosition = position;
    }
    Show(Progress());
}

void UIProgressBar::Show(float progress) {
    if (engine::UIImage* fill = _fill.Get()) fill->SetFillAmount(progress);
    if (engine::RectTransform* marker = _marker.Get()) {
        marker->SetAnchorMin({progress, marker->AnchorMin().y});
        marker->SetAnchorMax({progress, marker->AnchorMax().y});
    }
}

void UIProgressBar::DeclareFields(engine::Declaration<UIProgressBar>& d) {
    d.Field("_fill", &UIProgressBar::_fill).Field("_marker", &UIProgressBar::_marker);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UIProgressBar);
