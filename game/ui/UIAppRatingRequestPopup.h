#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Task.h"
#include "engine/routine/TaskCompletionSource.h"

namespace engine {
class Button;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Asks the player to rate the app: yes opens the store page, no and close dismiss it. Its own
// object is the popup and starts inactive. Show answers through a task; while one is pending a
// second Show shares it, so two callers get the same answer. A popup switched off (remote
// configuration) answers no at once without showing anything.
class UIAppRatingRequestPopup : public engine::Component {
public:
    // The app's page in the store, from the build settings.
    std::string StoreURL() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool value) { _enabled = value; }

    // True when the player agreed to rate, false when refused or closed.
    engine::Task<bool> Show();
    // Hides the popup; a pending answer becomes no.
    void Hide();
    // Opens the store page and answers yes.
    void Rate();
    // For developers: shows the popup and logs the answer.
    void DebugShow();

    void OnCreate() override;

    static void DeclareFields(engine::Declaration<UIAppRatingRequestPopup>& d);

private:
    engine::Task<void> DebugShowAsync();

    engine::Ref<engine::Button> _yesButton;
    engine::Ref<engine::Button> _noButton;
    engine::Ref<engine::Button> _closeButton;

    std::optional<engine::TaskCompletionSource<bool>> _showTask;
    bool _enabled = true;
};

}  // namespace game
