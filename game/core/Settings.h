#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/audio/AudioMixerAsset.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Screen.h"
#include "engine/render/RenderEnums.h"

namespace engine {
template <class T>
class Declaration;
}  // namespace engine

namespace game {

// The player's three settings (sound, haptics, graphics level): read from and written to the
// preferences store directly, the moment they change, and applied to the mixer's "Master" volume,
// the global haptics switch and the renderer's resolution and shadows. It sits on the game's object,
// which hands it out as Game::Settings().
//
// The tricky rule: the two rendering resolutions are taken from the screen when the component is
// created, so it must be created before anything changes the rendering resolution (its template
// lists it ahead of Game, which does so on Android).
class Settings : public engine::Component {
public:
    enum class GraphicsTypes : int32_t { Low = 0, Medium = 1, High = 2 };

    static constexpr std::string_view SoundSaveString = "UseSounds";
    static constexpr std::string_view HapticSaveString = "UseHaptics";
    static constexpr std::string_view GraphicSaveString = "GraphicType";
    static constexpr std::string_view MasterVolumeParameter = "Master";
    // Decibels.
    static constexpr float SoundOnVolume = -10.0f;
    static constexpr float SoundOffVolume = -80.0f;
    // Pixels: wider screens render at this width (the aspect ratio kept); the smaller resolution
    // is about two thirds of the height, never under the reference height.
    static constexpr int32_t MaxRenderWidth = 1080;
    static constexpr int32_t MinSdHeight = 1334;

    // What a level changes beside the resolution and the shadows' on/off: how far shadows reach
    // (world units) and the shadow map's side (texels).
    struct GraphicsLevel {
        engine::Resolution resolution;
        engine::ShadowQuality shadows = engine::ShadowQuality::HardOnly;
        float shadowDistance = 0;
        int32_t shadowMapSize = 0;
        // The camera's colour grade: a full-screen pass a weak phone cannot spare.
        bool colorGrading = true;
        // Taps per side of the soft-shadow filter (1: 2 x 2 texels, 3: 4 x 4); unused when off.
        int32_t softShadowTaps = 1;
        // Samples per pixel of the screen (multisample anti-aliasing; 1 is none).
        int32_t antiAliasing = 1;
        // Decoration that is no part of play: the sky's gradient (off: a plain clear of its horizon
        // colour), the flowers and pebbles in the grass, and the particle bursts of pickups and walls.
        bool decoration = true;
    };

    bool UseSounds() const;
    void SetUseSounds(bool value);
    bool UseHaptics() const;
    void SetUseHaptics(bool value);
    // A GraphicsTypes value, despite the name; a stored value outside the enumeration reads as is.
    GraphicsTypes UseHdGraphics() const;
    void SetUseHdGraphics(GraphicsTypes value);

    void SetSounds(bool useSound, bool save);
    void SetHaptic(bool useHaptics);
    // A value outside the enumeration throws NotImplementedError before anything is stored or applied.
    void SetGraphics(GraphicsTypes type);
    // The level last applied; before the start hook, the one it will apply.
    GraphicsTypes AppliedGraphics() const;
    // Raised after a level has been applied, with that level.
    engine::Event<GraphicsTypes> OnGraphicsChanged;

    const engine::Resolution& SdResolution() const { return _sdResolution; }
    const engine::Resolution& HdResolution() const { return _hdResolution; }
    // The row of a level; NotImplementedError for a value outside the enumeration.
    GraphicsLevel LevelOf(GraphicsTypes type) const;

    // The two resolutions for a screen: HD at most 1080 wide (not on iPhone), SD about two thirds
    // of its height but at least 1334 high, and never more than HD.
    static void ComputeResolutions(int32_t screenWidth, int32_t screenHeight, int32_t refreshRate, bool iPhone,
                                   engine::Resolution& sd, engine::Resolution& hd);

    void OnCreate() override;
    void OnStart() override;

    static void DeclareFields(engine::Declaration<Settings>& d);

private:
    // The stored int, or the default (with a warning) when the key holds a text.
    int32_t ReadInt(std::string_view key, int32_t defaultValue) const;
    // The stored level, or Medium for a value this build does not know.
    GraphicsTypes StoredGraphicsOrMedium(bool warn) const;

    engine::AssetRef<engine::AudioMixerAsset> _audioMixer;  // editor-set
    engine::Resolution _sdResolution;
    engine::Resolution _hdResolution;
    bool _missingMixerReported = false;
    std::optional<GraphicsTypes> _appliedGraphics;
};

}  // namespace game
