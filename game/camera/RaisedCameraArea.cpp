#include "game/camera/RaisedCameraArea.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "game/camera/GameCamera.h"
#include "game/core/Game.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

namespace {

// The runner's colliders sit on children of the object that carries PlayerInfo, so the player is
// looked for on the collider's object and its ancestors. No game, no player: a zone heard during
// a scene's teardown must not bring the game service back.
bool IsPlayer(const engine::Collider& other) {
    if (!Game::HasInstance()) return false;
    const PlayerInfo* player = Game::Instance().Player();
    if (player == nullptr) return false;
    for (const engine::Transform* t = &other.GetTransform(); t != nullptr; t = t->Parent())
        if (t->Owner().GetComponent<PlayerInfo>() == player) return true;
    return false;
}

}  // namespace

void RaisedCameraArea::DeclareFields(engine::Declaration<RaisedCameraArea>&) {}

void RaisedCameraArea::OnCreate() {
    const engine::BoxCollider* box = GetComponent<engine::BoxCollider>();
    if (box == nullptr || !box->IsTrigger())
        engine::Log::Warning(
            "RaisedCameraArea on '" + std::string(Owner().Name()) +
                "' needs a box collider used as trigger volume; without one it never raises the camera.",
            this);
}

void RaisedCameraArea::OnTriggerEnter(engine::Collider& other) {
    if (!IsPlayer(other)) return;
    ++_incr;
    GameCamera::Instance().EnterRaisedArea();
}

void RaisedCameraArea::OnTriggerExit(engine::Collider& other) {
    // An exit never heard as an entry must not leave the count below zero, or the next visit
    // would raise the view for good.
    if (_incr <= 0 || !IsPlayer(other)) return;
    --_incr;
    GameCamera::Instance().LeaveRaisedArea();
}

void RaisedCameraArea::OnDestroy() {
    // A zone destroyed under the player hears no exits: give its entries back.
    if (_incr > 0 && GameCamera::HasInstance()) GameCamera::Instance().LeaveRaisedArea(_incr);
    _incr = 0;
}

}  // namespace game

GR_REGISTER_COMPONENT(game::RaisedCameraArea);
