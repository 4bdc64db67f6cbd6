#pragma once

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Marks the enemy's colliders: destroyable walls count the enemy's contacts apart from the
// runner's.
class EnemyCharacter : public engine::Component {
public:
    static void DeclareFields(engine::Declaration<EnemyCharacter>& d);
};

}  // namespace game
