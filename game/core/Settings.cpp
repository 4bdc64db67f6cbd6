#include "game/core/Settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/base/Errors.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace game {

using engine::Prefs;

namespace {

// How far shadows reach and how fine their map is, by level: a weak phone pays for every texel
// of the shadow map and every caster in range, so Medium draws half the distance at a quarter of
// the texels that High does.
constexpr float MediumShadowDistance = 35.0f;
constexpr int32_t MediumShadowMapSize = 1024;
constexpr float HighShadowDistance = 60.0f;
constexpr int32_t HighShadowMapSize = 2048;

bool IsLevel(Settings::GraphicsTypes type) {
    const auto v = static_cast<int32_t>(type);
    return v >= static_cast<int32_t>(Settings::GraphicsTypes::Low) &&
           v <= static_cast<int32_t>(Settings::GraphicsTypes::High);
}

}  // namespace

void Settings::ComputeResolutions(int32_t screenWidth, int32_t screenHeight, int32_t refreshRate, bool iPhone,
                                  engine::Resolution& sd, engine::Resolution& hd) {
    // Single precision throughout, truncating toward zero, as the phones' own arithmetic does.
    float w = static_cast<float>(screenWidth);
    float h = static_cast<float>(screenHeight);
    if (w > static_cast<float>(MaxRenderWidth) && !iPhone) {
        h = std::trunc(static_cast<float>(MaxRenderWidth) / (w / h));
        w = static_cast<float>(MaxRenderWidth);
    }
    hd = engine::Resolution{static_cast<int32_t>(w), static_cast<int32_t>(h), refreshRate};
    const float H = std::max(std::trunc(h * 2.0f / 3.0f), static_cast<float>(MinSdHeight));
    const float W = std::trunc(w / (h / H));
    sd = engine::Resolution{static_cast<int32_t>(W), static_cast<int32_t>(H), refreshRate};
    // On a screen under 1334 pixels high the rule above would render the cheap levels at more
    // pixels than the expensive one: there the screen's own size is the most either gets.
    if (sd.height > hd.height) sd = hd;
}

int32_t Settings::ReadInt(std::string_view key, int32_t defaultValue) const {
    if (Prefs::HasKey(key) && !Prefs::HoldsInt(key)) {
        engine::Log::Warning("Settings: the stored \"" + std::string(key) + "\" is not a number; using " +
                                 std::to_string(defaultValue) + " instead.",
                             this);
        return defaultValue;
    }
    return Prefs::GetInt(key, defaultValue);
}

bool Settings::UseSounds() const { return ReadInt(SoundSaveString, 1) != 0; }
void Settings::SetUseSounds(bool value) { Prefs::SetInt(SoundSaveString, value ? 1 : 0); }
bool Settings::UseHaptics() const { return ReadInt(HapticSaveString, 1) != 0; }
void Settings::SetUseHaptics(bool value) { Prefs::SetInt(HapticSaveString, value ? 1 : 0); }
Settings::GraphicsTypes Settings::UseHdGraphics() const {
    return static_cast<GraphicsTypes>(ReadInt(GraphicSaveString, static_cast<int32_t>(GraphicsTypes::Medium)));
}
void Settings::SetUseHdGraphics(GraphicsTypes value) { Prefs::SetInt(GraphicSaveString, static_cast<int32_t>(value)); }

void Settings::SetSounds(bool useSound, bool save) {
    if (save) SetUseSounds(useSound);
    engine::AudioMixerAsset* asset = _audioMixer.Get();
    if (asset == nullptr ||
        !asset->Mixer()->SetFloat(MasterVolumeParameter, useSound ? SoundOnVolume : SoundOffVolume)) {
        if (!_missingMixerReported)
            engine::Log::Warning("Settings has no mixer with a \"Master\" volume ('" + _audioMixer.Path() +
                                     "'): the sound setting cannot be applied.",
                                 this);
        _missingMixerReported = true;
    }
}

void Settings::SetHaptic(bool useHaptics) {
    SetUseHaptics(useHaptics);
    engine::Haptics::Current().SetEnabled(useHaptics);
}

Settings::GraphicsLevel Settings::LevelOf(GraphicsTypes type) const {
    switch (type) {
        case GraphicsTypes::Low:
            return {
                _sdResolution, engine::ShadowQuality::Disable, MediumShadowDistance, MediumShadowMapSize, false, 1, 1,
                false};
        // Filtered shadows on both levels that have them: one bilinear comparison (2 x 2 texels)
        // costs what a hard lookup does; High smooths over 4 x 4. Edges: Medium, the level most
        // phones play at, takes 2 samples (half the sample memory and resolve traffic of 4, and
        // already no stair-steps along the curbs); High takes 4, which tiled phone GPUs resolve
        // on chip.
        case GraphicsTypes::Medium:
            return {_sdResolution, engine::ShadowQuality::All, MediumShadowDistance, MediumShadowMapSize, true, 1, 2,
                    true};
        case GraphicsTypes::High:
            return {_hdResolution, engine::ShadowQuality::All, HighShadowDistance, HighShadowMapSize, true, 4, 4, true};
    }
    throw engine::NotImplementedError("Settings: there is no graphics level " +
                                      std::to_string(static_cast<int32_t>(type)) + ".");
}

void Settings::SetGraphics(GraphicsTypes type) {
    const GraphicsLevel level = LevelOf(type);
    SetUseHdGraphics(type);
    engine::Screen::SetResolution(level.resolution.width, level.resolution.height, true);
    engine::QualitySettings::SetShadows(level.shadows);
    engine::QualitySettings::SetShadowDistance(level.shadowDistance);
    engine::QualitySettings::SetShadowMapSize(level.shadowMapSize);
    engine::QualitySettings::SetSoftShadowTaps(level.softShadowTaps);
    engine::QualitySettings::SetAntiAliasing(level.antiAliasing);
    engine::QualitySettings::SetDecoration(level.decoration);
    _appliedGraphics = type;
    OnGraphicsChanged.Invoke(type);
}

Settings::GraphicsTypes Settings::AppliedGraphics() const {
    return _appliedGraphics.value_or(StoredGraphicsOrMedium(false));
}

Settings::GraphicsTypes Settings::StoredGraphicsOrMedium(bool warn) const {
    const GraphicsTypes level = UseHdGraphics();
    if (IsLevel(level)) return level;
    // A stored level this build does not know (a newer build's, or a damaged store) must not
    // leave the game without its graphics applied.
    if (warn)
        engine::Log::Warning("Settings: the stored \"" + std::string(GraphicSaveString) + "\" holds " +
                                 std::to_string(static_cast<int32_t>(level)) +
                                 ", which is no graphics level; using Medium.",
                             this);
    return GraphicsTypes::Medium;
}

void Settings::OnCreate() {
    const engine::ScreenState& screen = engine::Screen::State();
    ComputeResolutions(screen.width, screen.height, screen.refreshRate,
                       engine::Application::Platform() == engine::RuntimePlatform::IPhonePlayer, _sdResolution,
                       _hdResolution);
}

void Settings::OnStart() {
    SetSounds(UseSounds(), true);
    SetHaptic(UseHaptics());
    SetGraphics(StoredGraphicsOrMedium(true));
}

void Settings::DeclareFields(engine::Declaration<Settings>& d) { d.Field("_audioMixer", &Settings::_audioMixer); }

}  // namespace game

GR_REGISTER_COMPONENT(game::Settings);
