/*
 * Drives the settings screen inside a level made of the game's own templates, from a finger tap or
 * a direct activation through to the stored settings, the audio mixer and the steering. The
 * fixture loads the level before each test, and its accessors look objects up afresh by path, so
 * they work only once that is done. Opening the screen refreshes the toggles from the stored
 * settings, hides the HUD and switches control off; closing it brings the HUD and control back.
 */
#include "game/ui/UISettings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerAsset.h"
#include "engine/content/BuildSettings.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneLoader.h"
#include "engine/core/Application.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/layout/RectTransform.h"
#include "engine/ui/layout/RectTransformUtility.h"
#include "engine/ui/widgets/Text.h"
#include "engine/ui/widgets/Toggle.h"
#include "game/core/Game.h"
#include "game/core/Settings.h"
#include "game/gameplay/PlayerInput.h"
#include "game/ui/GameUI.h"
#include "game/ui/LegalConstants.h"
#include "game/ui/UIPlayerInput.h"

using engine::testing::TestWorld;
using game::Settings;
using Level = Settings::GraphicsTypes;

namespace {

// The game's own template (with its settings), the runner, the game UI and touch steering.
constexpr const char* Level1Head = R"({"version": 1, "objects": [
  {"template": "Templates/[GAME]", "id": "game", "fields": {"Game": {"_player": "runner"}}},
  {"template": "Templates/Runner", "id": "runner"},
  {"template": "Templates/GameUI", "id": "ui", "fields": {"GameUI": {"_playerInput": "steering"}}},
  {"id": "steering", "name": "Touch Steering", "components": [{"type": "UIPlayerInput", "fields": {"_moveJoystickTrigger": "ui/steeringTrigger"}}]}
]})";

class UISettingsTest : public ::testing::Test {
protected:
    void SetUp() override { Start(); }
    // Registers the JSON above as build scene 0 and loads it at once, then runs one frame before a
    // test looks at anything.
    void Start() {
        w.SetScreen(750, 1334);
        w.GetWorld().SetBuildScenes({engine::SceneDefinition{"Level", [](engine::Scene&) {
                                                                 engine::SceneLoader::LoadText(Level1Head, "level");
                                                             }}});
        w.GetWorld().LoadSceneNow(0);
        w.Step();
    }
    game::GameUI& UI() { return game::GameUI::Instance(); }
    Settings& Stored() { return *game::Game::Instance().Settings(); }
    engine::SceneObject& Screen() { return UI().GetTransform().Find("Settings Screen")->Owner(); }
    // Paths are relative to the settings screen and have to match the template, since the result
    // of Find is dereferenced as it is.
    engine::SceneObject& Part(const char* path) { return Screen().GetTransform().Find(path)->Owner(); }
    engine::Toggle& Toggle(const char* path) { return *Part(path).GetComponent<engine::Toggle>(); }

    // Gives the pixel at which to touch an element. Corners 0 and 2 are diagonally opposite, so
    // half their sum is the centre whatever the pivot, and the root canvas's event camera turns
    // that world point into screen coordinates.
    engine::Vector2 ScreenCentre(engine::SceneObject& element) {
        const auto& rect = *engine::RectTransform::Of(element);
        std::array<engine::Vector3, 4> corners;
        rect.GetWorldCorners(corners);
        const engine::Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        engine::Camera* camera = element.GetComponentInParent<engine::Canvas>()->RootCanvas().EventCamera();
        return engine::RectTransformUtility::WorldToScreenPoint(camera, centre);
    }
    // Presses and lifts finger 0 with a frame for each, so the release is handled after the press.
    // The point is worked out once, so both phases land on the same pixel even if the press
    // changes the layout.
    void Tap(engine::SceneObject& element) {
        const engine::Vector2 at = ScreenCentre(element);
        auto& input = engine::InputSystem::Of(w.GetWorld());
        input.PushTouch(0, engine::TouchPhase::Began, at.x, at.y);
        w.Step();
        input.PushTouch(0, engine::TouchPhase::Ended, at.x, at.y);
        w.Step();
    }
    float MasterDecibels() {
        // The starting 0 is neither of the levels the tests expect, so a read that writes nothing
        // cannot pass.
        float db = 0;
        engine::Resources::Load<engine::AudioMixerAsset>("Audio/Game")->Mixer()->GetFloat("Master", db);
        return db;
    }

    TestWorld w;
};

TEST_F(UISettingsTest, TheHudButtonOpensTheScreenAndDoneClosesIt) {
    EXPECT_FALSE(Screen().ActiveSelf());
    engine::SceneObject& button = UI().GetTransform().Find("HUD/Settings Button")->Owner();
    Tap(button);
    // Asserted rather than expected, because the tap on the close button below needs the screen to
    // be open.
    ASSERT_TRUE(Screen().ActiveSelf());
    EXPECT_TRUE(UI().IsHUDHidden());
    EXPECT_FALSE(UI().ControlEnabled());
    EXPECT_EQ(Part("Panel/Version").GetComponent<engine::Text>()->GetText(),
              "Version " + engine::Application::Version());

    Tap(Part("Panel/Close Button"));
    EXPECT_FALSE(Screen().ActiveSelf());
    EXPECT_FALSE(UI().IsHUDHidden());
    EXPECT_TRUE(UI().ControlEnabled());
    EXPECT_EQ(w.CountLogs(engine::LogType::Exception), 0u);
}

TEST_F(UISettingsTest, OpeningShowsTheStoredSettingsAndTogglesApplyAndStoreThemAtOnce) {
    // Written while the screen is still closed, so the toggles can only be right if opening reads
    // the stored values.
    Stored().SetSounds(false, true);
    Stored().SetHaptic(false);
    Stored().SetGraphics(Level::High);
    Screen().SetActive(true);
    EXPECT_FALSE(Toggle("Panel/Sound").IsOn());
    EXPECT_FALSE(Toggle("Panel/Haptics").IsOn());
    EXPECT_FALSE(Toggle("Panel/Graphics/Low").IsOn());
    EXPECT_FALSE(Toggle("Panel/Graphics/Medium").IsOn());
    EXPECT_TRUE(Toggle("Panel/Graphics/High").IsOn());
    // Sound off puts the master at -80 dB and the tap below brings it to -10, which shows that the
    // toggle reaches the mixer and not only the stored value.
    EXPECT_FLOAT_EQ(MasterDecibels(), -80.0f);

    Tap(Part("Panel/Sound"));
    EXPECT_TRUE(Toggle("Panel/Sound").IsOn());
    // With the fallback at -1, a result of 1 can only come from a key that was really written.
    EXPECT_EQ(engine::Prefs::GetInt(Settings::SoundSaveString, -1), 1);
    EXPECT_FLOAT_EQ(MasterDecibels(), -10.0f);
    Tap(Part("Panel/Haptics"));
    EXPECT_TRUE(Stored().UseHaptics());

    // Turning one level on turns the others off; only the level turned on is applied.
    Tap(Part("Panel/Graphics/Low"));
    EXPECT_EQ(Stored().UseHdGraphics(), Level::Low);
    EXPECT_FALSE(Toggle("Panel/Graphics/High").IsOn());
    // Turning a level off must store nothing. Choosing another level also turns the old one off,
    // and if that were applied too, the result would depend on which toggle reported last.
    Toggle("Panel/Graphics/Low").SetIsOn(false);
    EXPECT_EQ(Stored().UseHdGraphics(), Level::Low);
    Toggle("Panel/Graphics/High").SetIsOn(true);
    EXPECT_EQ(Stored().UseHdGraphics(), Level::High);

    // Reopened, the toggles follow settings changed elsewhere meanwhile.
    Screen().SetActive(false);
    // High was the last level chosen on the screen, so a Medium toggle after reopening can only
    // come from the store.
    Stored().SetGraphics(Level::Medium);
    Stored().SetSounds(false, true);
    Screen().SetActive(true);
    EXPECT_TRUE(Toggle("Panel/Graphics/Medium").IsOn());
    EXPECT_FALSE(Toggle("Panel/Graphics/High").IsOn());
    EXPECT_FALSE(Toggle("Panel/Sound").IsOn());
    // Refreshing the toggles switches Medium on and High off, and neither change may write a
    // different level back.
    EXPECT_EQ(Stored().UseHdGraphics(), Level::Medium);
}

TEST_F(UISettingsTest, SteeringIsOffWhileOpenAndBackOnCloseWhateverItWasBefore) {
    // Both passes share one level, so the second starts from what the first leaves behind: the
    // screen closed and the HUD shown.
    for (const bool hiddenBefore : {false, true}) {
        SCOPED_TRACE(hiddenBefore ? "opened during the level end (HUD hidden)" : "opened while running");
        // This is the state before opening. With true, closing still ends with a visible HUD and
        // steering enabled, so the earlier value is not what gets restored.
        UI().SetIsHUDHidden(hiddenBefore);
        Screen().SetActive(true);
        EXPECT_TRUE(UI().IsHUDHidden());
        EXPECT_FALSE(UI().PlayerInput()->Enabled());
        // A drag on the screen does not steer while it is open.
        auto& input = engine::InputSystem::Of(w.GetWorld());
        // Finger 1 is pressed, dragged 500 pixels and lifted within the pass, so no held pointer
        // carries over into the next one.
        input.PushTouch(1, engine::TouchPhase::Began, 100, 300);
        w.Step();
        input.PushTouch(1, engine::TouchPhase::Moved, 600, 300);
        w.Step();
        input.PushTouch(1, engine::TouchPhase::Ended, 600, 300);
        w.Step();
        EXPECT_FALSE(UI().PlayerInput()->Enabled());
        Screen().SetActive(false);
        EXPECT_FALSE(UI().IsHUDHidden());
        EXPECT_TRUE(UI().PlayerInput()->Enabled());
        EXPECT_TRUE(UI().ControlEnabled());
    }
}

TEST_F(UISettingsTest, TheLegalButtonsOpenTheBuildsAddresses) {
    std::vector<std::string> opened;
    // Replaces the hook that opens addresses with one that records them. The view is copied into a
    // string because it need not outlive the call, and the list is captured by reference, so it
    // has to exist for as long as the hook may be called.
    w.GetWorld().App().openUrl = [&](std::string_view url) {
        opened.emplace_back(url);
        return true;
    };
    Screen().SetActive(true);
    Tap(Part("Panel/Terms Of Service"));
    Tap(Part("Panel/Privacy Policy"));
    const engine::BuildSettings& build = engine::BuildSettings::Current();
    // Without this, two empty addresses would compare equal and the test would prove nothing.
    ASSERT_FALSE(build.TermsOfServiceUrl().empty());
    // Comparing the whole list means that each tap opens exactly one address, with the terms
    // first.
    EXPECT_EQ(opened, (std::vector<std::string>{build.TermsOfServiceUrl(), build.PrivacyPolicyUrl()}));
    EXPECT_EQ(game::LegalConstants::PrivacyPolicyUrl(), build.PrivacyPolicyUrl());
}

}  // namespace
