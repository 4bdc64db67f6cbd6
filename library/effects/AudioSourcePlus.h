#pragma once

#include <limits>
#include <vector>

#include "engine/audio/AudioClipAsset.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"

namespace engine {
class AudioSource;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// Plays a random clip of its list on the audio source beside it, with a random pitch, stereo pan
// and (for plain plays) start delay, each drawn from its (min, max) range with both ends
// included. Plays closer together than Cooldown seconds of game time are dropped, not queued;
// enabling the component clears the cooldown.
class AudioSourcePlus : public engine::Component {
public:
    std::vector<engine::AssetRef<engine::AudioClipAsset>> AudioClips;  // editor-set
    bool PlayOnEnable = false;                                         // editor-set
    // Overlapping one-shots with a volume scale, instead of restarting the source's clip; the
    // delay does not apply to them.
    bool PlayOneShot = false;                 // editor-set
    engine::Vector2 Delay{0, 0};              // editor-set, seconds
    engine::Vector2 Pitch{1, 1};              // editor-set
    engine::Vector2 StereoPan{0, 0};          // editor-set, -1 to 1
    float Cooldown = 0.15f;                   // editor-set, seconds
    engine::Ref<engine::AudioSource> Source;  // taken at creation

    void PlayRandomized() { PlayRandomized(1.0f); }
    // The volume scale applies to one-shots only.
    void PlayRandomized(float volumeScale);
    void ResetCooldown() { _lastPlayTime = -std::numeric_limits<double>::infinity(); }

    void OnCreate() override;
    void OnEnable() override;

    static void DeclareFields(engine::Declaration<AudioSourcePlus>& d);

private:
    double _lastPlayTime = -std::numeric_limits<double>::infinity();
};

}  // namespace library
