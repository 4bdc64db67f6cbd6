/*
 * Makes each copy of a prop differ through two random draws in OnCreate, which overwrite the
 * rotation and local scale its object had.
 */
#include "game/gameplay/RandomizeProp.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

void RandomizeProp::OnCreate() {
    engine::Transform& t = GetTransform();
    t.SetRotation(engine::Quaternion::Euler(0, engine::Random::Range(0.0f, 360.0f), 0));
    // A single draw serves all three axes, so proportions hold: 1.05 gives (1.05, 1.05, 1.05).
    t.SetLocalScale(engine::Vector3::One() * engine::Random::Range(MinScale, MaxScale));
}

void RandomizeProp::DeclareFields(engine::Declaration<RandomizeProp>&) {}

}  // namespace game

GR_REGISTER_COMPONENT(game::RandomizeProp);
