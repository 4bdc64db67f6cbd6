#pragma once

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "engine/serialization/SceneEvent.h"
#include "library/foundation/MinMaxFloat.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// A zone that raises scene events when the player's colliders enter and leave it, each after a
// random delay drawn per collider (scaled time). Delayed events still waiting when the zone is
// disabled are dropped.
class PlayerTrigger : public engine::Component {
public:
    // editor-set (seconds)
    library::MinMaxFloat EnterDelay;
    library::MinMaxFloat ExitDelay;
    engine::SceneEvent<> OnPlayerEnter;
    engine::SceneEvent<> OnPlayerExit;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<PlayerTrigger>& d);

private:
    void Raise(engine::Collider& other, const library::MinMaxFloat& delay, engine::SceneEvent<>& event);
    engine::Routine RaiseLater(float delay, engine::SceneEvent<>* event);
};

}  // namespace game
