/*
 * Plays a clip through a source shared by its whole mixer group. PlayOneShot resolves the group,
 * asks the Audio service for the matching source, and hands it the clip and volume scale, so this
 * component keeps no playback state.
 */
#include "library/effects/AudioPlayer.h"

#include <fmt/format.h>

#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"
#include "library/effects/Audio.h"

namespace library {

void AudioPlayer::PlayOneShot() {
    // The shared pointer keeps the group alive while its raw pointer serves as the lookup key. A
    // group that does not resolve gives a null key, for which Audio returns null, so that case
    // also ends in the error below.
    const std::shared_ptr<engine::AudioMixerGroup> group = OutputAudioMixerGroup.Get();
    engine::AudioSource* source = Audio::Instance()[group.get()];
    if (source == nullptr) {
        // Audio must list the group; a silent player with a reason beats a crash.
        engine::Log::Error(
            fmt::format("AudioPlayer on \"{}\": the Audio service has no source for the mixer group \"{}\"",
                        Owner().Name(), OutputAudioMixerGroup.group),
            this);
        return;
    }
    const engine::AudioClipAsset* clip = AudioClip.Get();
    source->PlayOneShot(clip != nullptr ? clip->Clip() : nullptr, VolumeScale);
}

void AudioPlayer::DeclareFields(engine::Declaration<AudioPlayer>& d) {
    d.Field("AudioClip", &AudioPlayer::AudioClip)
        .Field("OutputAudioMixerGroup", &AudioPlayer::OutputAudioMixerGroup)
        .Field("VolumeScale", &AudioPlayer::VolumeScale)
        .Method("PlayOneShot", &AudioPlayer::PlayOneShot);
}

}  // namespace library

GR_REGISTER_COMPONENT(library::AudioPlayer);
