#pragma once

#include "engine/audio/AudioClipAsset.h"
#include "engine/audio/AudioMixerGroupRef.h"
#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"

namespace engine {
template <class T>
class Declaration;
}

namespace library {

// Plays one clip as a one-shot on the Audio service's source for a mixer group: a sound that
// needs no source of its own (a button, an animation event).
class AudioPlayer : public engine::Component {
public:
    engine::AssetRef<engine::AudioClipAsset> AudioClip;  // editor-set
    engine::AudioMixerGroupRef OutputAudioMixerGroup;    // editor-set
    float VolumeScale = 1;                               // editor-set, 0 to 1

    void PlayOneShot();

    static void DeclareFields(engine::Declaration<AudioPlayer>& d);
};

}  // namespace library
