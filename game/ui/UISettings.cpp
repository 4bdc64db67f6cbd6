/*
 * Connects the screen's widgets to the stored settings in both directions. OnCreate attaches the
 * listeners that write a player's choice to Settings, and OnEnable later copies the stored values
 * back into the toggles. OnEnable and OnDisable also form a pair around the game UI, switching the
 * steering input and the HUD off and on. Without a Settings object the toggles have no effect, but
 * the version text, the links and that pair still work.
 */
#include "game/ui/UISettings.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/Toggle.h"
#include "engine/ui/widgets/ToggleGroup.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/GameUI.h"
#include "game/ui/LegalConstants.h"
#include "game/ui/UIPlayerInput.h"
#include "game/ui/VersionInfos.h"

namespace game {

void UISettings::OnCreate() {
    _settings = Game::Instance().Settings();
    if (!_settings)
        engine::Log::Warning("UISettings finds no Settings beside the Game: its toggles change nothing.", this);
    // The toggle listeners carry this Ref and test it on each call instead of relying on a raw
    // this.
    const engine::Ref<UISettings> self(this);
    if (engine::Toggle* toggle = _audioToggle.Get())
        toggle->OnValueChanged.AddListener([self](bool isOn) {
            if (UISettings* s = self.Get(); s != nullptr && s->_settings) s->_settings->SetSounds(isOn, true);
        });
    if (engine::Toggle* toggle = _hapticsToggle.Get())
        toggle->OnValueChanged.AddListener([self](bool isOn) {
            if (UISettings* s = self.Get(); s != nullptr && s->_settings) s->_settings->SetHaptic(isOn);
        });
    for (std::size_t i = 0; i < _graphicsToggles.size(); ++i) {
        engine::Toggle* toggle = _graphicsToggles[i].Get();
        // An empty slot is skipped without shifting the others, as the level comes from the index.
        // The list must therefore stay in the order of the GraphicsTypes values.
        if (toggle == nullptr) continue;
        const auto level = static_cast<Settings::GraphicsTypes>(i);
        toggle->OnValueChanged.AddListener([self, level](bool isOn) {
            if (!isOn) return;
            if (UISettings* s = self.Get(); s != nullptr && s->_settings) s->_settings->SetGraphics(level);
        });
    }
    if (engine::Text* text = _versionText.Get()) text->SetText(VersionPrefix + VersionInfos::Version());
    // Both legal links are buttons, although their fields are named as texts.
    if (engine::Button* button = _termsOfServiceText.Get())
        button->OnClick.AddListener(this, &UISettings::OpenTermsOfService);
    if (engine::Button* button = _privacyPolicyText.Get())
        button->OnClick.AddListener(this, &UISettings::OpenPrivacyPolicy);
}

void UISettings::OnEnable() {
    if (GameUI::HasInstance()) {
        GameUI& ui = GameUI::Instance();
        if (UIPlayerInput* input = ui.PlayerInput()) input->SetEnabled(false);
        ui.SetIsHUDHidden(true);
    }
    const Settings* settings = _settings.Get();
    // Comes after the HUD and the input are dealt with, so a missing Settings only leaves the
    // toggles as they stand.
    if (settings == nullptr) return;
    if (engine::Toggle* toggle = _audioToggle.Get()) toggle->SetIsOn(settings->UseSounds());
    if (engine::Toggle* toggle = _hapticsToggle.Get()) toggle->SetIsOn(settings->UseHaptics());
    // The stored level serves as an index into the toggles. If it matches none of them, the passes
    // below turn all of them off.
    const auto level = static_cast<std::size_t>(settings->UseHdGraphics());
    // The toggles' own enable hooks (which register them with their group) run after this one,
    // so a group cannot tell yet that another level is on: let it switch its toggles off meanwhile.
    std::vector<std::pair<engine::ToggleGroup*, bool>> groups;
    // A group is stored once per toggle in it, with the flag found at that moment. Three toggles
    // sharing a group that forbids switching off store false, true, true, because the first visit
    // already changed the flag.
    for (const engine::Ref<engine::Toggle>& ref : _graphicsToggles)
        if (engine::ToggleGroup* group = ref.Get() != nullptr ? ref->Group() : nullptr) {
            groups.emplace_back(group, group->AllowSwitchOff());
            group->SetAllowSwitchOff(true);
        }
    // The first pass turns the stored level's toggle on, the second turns the others off. With
    // level 1 of three the order is 1, 0, 2, so the wanted toggle is already on when the others go
    // off.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < _graphicsToggles.size(); ++i)
            if (engine::Toggle* toggle = _graphicsToggles[i].Get(); toggle != nullptr && (i == level) == (pass == 0))
                toggle->SetIsOn(i == level);
    // Backwards, so that the value stored first, the group's real one, is written last. For false,
    // true, true the group ends on false; going forwards would leave it on true.
    for (auto it = groups.rbegin(); it != groups.rend(); ++it) it->first->SetAllowSwitchOff(it->second);
}

void UISettings::OnDisable() {
    if (!GameUI::HasInstance()) return;
    GameUI& ui = GameUI::Instance();
    if (UIPlayerInput* input = ui.PlayerInput()) input->SetEnabled(true);
    ui.SetIsHUDHidden(false);
}

void UISettings::OpenTermsOfService() { engine::Application::OpenUrl(LegalConstants::TermsOfServiceUrl()); }
void UISettings::OpenPrivacyPolicy() { engine::Application::OpenUrl(LegalConstants::PrivacyPolicyUrl()); }

void UISettings::DeclareFields(engine::Declaration<UISettings>& d) {
    d.Field("_audioToggle", &UISettings::_audioToggle)
        .Field("_hapticsToggle", &UISettings::_hapticsToggle)
        .Field("_graphicsToggles", &UISettings::_graphicsToggles)
        .Field("_versionText", &UISettings::_versionText)
        .Field("_termsOfServiceText", &UISettings::_termsOfServiceText)
        .Field("_privacyPolicyText", &UISettings::_privacyPolicyText);
}

}  // namespace game

GR_REGISTER_COMPONENT(game::UISettings);
