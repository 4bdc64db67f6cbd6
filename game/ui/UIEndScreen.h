#pragma once

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class SceneObject;
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class PlayerInfo;

// The end of a level: the complete view after a won finisher, the failed view otherwise, and a
// restart button that loads scene 0 with a fresh game. The complete view also has a next button,
// and the failed view says why the run was lost.
//
// Which scene a restart or the next level loads is the level flow's business: it installs both
// with SetOnRestart and SetOnNext; without them restart loads scene 0 and next does the same.
class UIEndScreen : public engine::Component {
public:
    static constexpr int RestartSceneIndex = 0;
    // Seconds the camera takes back to the winner before the rating request.
    static constexpr float RatingCameraReturn = 1.0f;

    // What the restart button does: the first scene again, from its start-up on.
    void Restart();
    void Next();
    // Why a run that did not win was lost, as the failed view says it.
    static std::string FailureReason(const PlayerInfo& player);

    const std::function<void()>& OnRestart() const { return _onRestart; }
    void SetOnRestart(std::function<void()> restart) { _onRestart = std::move(restart); }
    const std::function<void()>& OnNext() const { return _onNext; }
    void SetOnNext(std::function<void()> next) { _onNext = std::move(next); }

    void OnCreate() override;
    void OnEnable() override;

    static void DeclareFields(engine::Declaration<UIEndScreen>& d);

private:
    engine::Ref<engine::SceneObject> _uiComplete;
    engine::Ref<engine::SceneObject> _uiFailed;
    engine::Ref<engine::Button> _restartButton;
    engine::Ref<engine::Button> _nextButton;
    engine::Ref<engine::Text> _failedReason;

    std::function<void()> _onRestart;
    std::function<void()> _onNext;
};

}  // namespace game
