#pragma once

#include <functional>

#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The view over a paused level ("Paused", shown by GameUI while the clock stands): resume, restart
// and settings buttons wired to these methods in the view's template.
//
// Restarting is the level flow's business (which level, which scene): the flow installs it with
// SetOnRestart; without one the first scene loads, as the end screen's restart always did. The
// clock runs again before the load, so the level that comes up is not frozen.
class UIPauseView : public engine::Component {
public:
    void Resume();
    void Restart();
    // Opens the game UI's settings screen over the view.
    void OpenSettings();

    const std::function<void()>& OnRestart() const { return _onRestart; }
    void SetOnRestart(std::function<void()> restart) { _onRestart = std::move(restart); }

    static void DeclareFields(engine::Declaration<UIPauseView>& d);

private:
    std::function<void()> _onRestart;
};

}  // namespace game
