#include "game/camera/FollowCameraWithDelay.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/math/Ease.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/tween/Tweens.h"
#include "game/core/Game.h"
#include "game/gameplay/CharacterSkin.h"
#include "game/gameplay/GameCharacter.h"
#include "game/gameplay/PlayerInfo.h"

namespace game {

void FollowCameraWithDelay::OnLateFrame() {
    if (!Game::HasInstance()) return;
    PlayerInfo* player = Game::Instance().Player();
    GameCharacter* character = player != nullptr ? player->GameCharacter() : nullptr;
    CharacterSkin* skin = character != nullptr ? character->Skin() : nullptr;
    engine::Transform* target = skin != nullptr ? skin->Target() : nullptr;
    if (target == nullptr) return;
    engine::Transform& own = GetTransform();
    if (std::abs(target->Position().x + Offset.x - own.Position().x) < Threshold) return;
    engine::Tweens::Kill(own);
    // The gap is measured in the world, so the tween heads for the world x it measured against,
    // written in the follower's own parent space: the target's local x would only be that place
    // when both hang under the same frame, and otherwise the gap would never close.
    engine::Vector3 goal = own.Position();
    goal.x = target->Position().x + Offset.x;
    const float localX = own.Parent() != nullptr ? own.Parent()->InverseTransformPoint(goal).x : goal.x;
    engine::Tweens::MoveLocalX(own, localX, _followSpeed).SetEase(engine::Ease::Linear);
}

void FollowCameraWithDelay::DeclareFields(engine::Declaration<FollowCameraWithDelay>& d) {
    d.Field("_followSpeed", &FollowCameraWithDelay::_followSpeed);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::FollowCameraWithDelay);
