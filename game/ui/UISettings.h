#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class Text;
class Toggle;
template <class T>
class Declaration;
}  // namespace engine

namespace game {

class Settings;

// The settings screen: sound and haptics toggles, one toggle per graphics level, the version and
// the two legal links. It is open while its object is active; while open, steering is off and
// the HUD hidden, and closing gives both back whatever they were before.
//
// The tricky rule: opening mirrors the stored settings into the toggles through their normal
// setter, so a toggle whose state changes fires its listener and applies the value it already
// has (harmless); one that does not change fires nothing. Turning a graphics toggle off applies
// nothing: only the level turned on counts.
class UISettings : public engine::Component {
public:
    static constexpr const char* VersionPrefix = "Version ";

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

    static void DeclareFields(engine::Declaration<UISettings>& d);

private:
    void OpenTermsOfService();
    void OpenPrivacyPolicy();

    engine::Ref<engine::Toggle> _audioToggle;
    engine::Ref<engine::Toggle> _hapticsToggle;
    std::vector<engine::Ref<engine::Toggle>> _graphicsToggles;  // Low, Medium, High
    engine::Ref<engine::Text> _versionText;
    engine::Ref<engine::Button> _termsOfServiceText;
    engine::Ref<engine::Button> _privacyPolicyText;

    engine::Ref<Settings> _settings;
};

}  // namespace game
