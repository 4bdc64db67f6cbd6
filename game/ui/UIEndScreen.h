#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The end of a level: the complete view after a won finisher, the failed view otherwise, and a
// restart button that loads scene 0 with a fresh game.
class UIEndScreen : public engine::Component {
public:
    static constexpr int RestartSceneIndex = 0;
    // Seconds the camera takes back to the winner before the rating request.
    static constexpr float RatingCameraReturn = 1.0f;

    // What the restart button does: the first scene again, from its start-up on.
    void Restart();

    void OnCreate() override;
    void OnEnable() override;

    static void DeclareFields(engine::Declaration<UIEndScreen>& d);

private:
    engine::Ref<engine::SceneObject> _uiComplete;
    engine::Ref<engine::SceneObject> _uiFailed;
    engine::Ref<engine::Button> _restartButton;
};

}  // namespace game
