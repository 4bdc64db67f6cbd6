// Loaders for the audio resources. This file is linked whenever an audio source is (AudioSource.cpp
// calls AudioMixerGroupRef, defined here), so the loaders are there whenever a scene could need them.
#include "engine/audio/AudioMixerGroupRef.h"

#include "engine/audio/AudioClipAsset.h"
#include "engine/audio/AudioMixerAsset.h"
#include "engine/content/Resources.h"

namespace engine {

namespace {

[[maybe_unused]] const bool registered = [] {
    Resources::RegisterLoader<AudioClipAsset>(AudioClipAsset::Extension, [](const std::filesystem::path& file,
                                                                            std::string_view path) {
        return std::make_unique<AudioClipAsset>(std::string(path), AudioClip::LoadWav(file));
    });
    Resources::RegisterLoader<AudioMixerAsset>(AudioMixerAsset::Extension, [](const std::filesystem::path& file,
                                                                              std::string_view path) {
        return std::make_unique<AudioMixerAsset>(std::string(path), AudioMixer::LoadFile(file));
    });
    return true;
}();

}  // namespace

std::shared_ptr<AudioMixerGroup> AudioMixerGroupRef::Get() const {
    const AudioMixerAsset* asset = mixer.Get();
    if (asset == nullptr) return nullptr;
    return group.empty() ? asset->Mixer()->Master() : asset->Mixer()->FindGroup(group);
}

void AudioMixerGroupRef::DeclareFields(Declaration<AudioMixerGroupRef>& d) {
    d.Field("mixer", &AudioMixerGroupRef::mixer).Field("group", &AudioMixerGroupRef::group);
}

}  // namespace engine
