#pragma once

#include <functional>
#include <limits>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/routine/Task.h"

namespace engine {
class Button;
class SceneObject;
class Text;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// Turns the button on its object into "watch an ad for a reward": clickable only while the ad
// service can show a rewarded video, with a badge saying why not ("Loading..." while the network
// is there, "No internet" when it is not), checked every half second of game time (a paused
// game does not check). A click shows the video for Placement and reports through OnAdShown or
// OnAdError; the screen that owns the button sets all three.
class UIAdButton : public engine::Component {
public:
    static constexpr float RefreshInterval = 0.5f;  // seconds of game time
    static constexpr const char* LoadingText = "Loading...";
    static constexpr const char* NoInternetText = "No internet";

    // The owner's wish that the button be usable; it is usable only when an ad is there too.
    bool IsInteractable() const { return _isInteractable; }
    void SetIsInteractable(bool value);

    const std::string& Placement() const { return _placement; }
    void SetPlacement(std::string placement) { _placement = std::move(placement); }
    const std::function<void()>& OnAdShown() const { return _onAdShown; }
    void SetOnAdShown(std::function<void()> callback) { _onAdShown = std::move(callback); }
    const std::function<void()>& OnAdError() const { return _onAdError; }
    void SetOnAdError(std::function<void()> callback) { _onAdError = std::move(callback); }

    void Refresh();

    void OnEnable() override;
    void OnFrame() override;

    static void DeclareFields(engine::Declaration<UIAdButton>& d);

private:
    void TryInitialize();
    void OnClick();
    engine::Task<void> ShowAd();

    engine::Ref<engine::SceneObject> _errorUI;  // editor-set
    engine::Ref<engine::Text> _errorText;       // editor-set

    engine::Ref<engine::Button> _button;
    bool _isInitialized = false;
    double _lastRefresh = std::numeric_limits<double>::lowest();
    bool _isInteractable = true;
    std::string _placement;
    std::function<void()> _onAdShown;
    std::function<void()> _onAdError;
};

}  // namespace game
