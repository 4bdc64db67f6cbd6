#pragma once

#include <vector>

#include "engine/audio/AudioMixerGroupRef.h"
#include "engine/core/Ref.h"
#include "library/core/Singleton.h"

namespace engine {
class AudioMixerGroup;
class AudioSource;
template <class T>
class Declaration;
}  // namespace engine

namespace library {

// One audio source per mixer group, made at set-up on the service's own object, so that
// fire-and-forget sounds (AudioPlayer) play on the group they belong to. Loaded from its
// template and kept across scene loads.
class Audio : public Singleton<Audio> {
public:
    static constexpr SingletonOptions Options{"AUDIO", true};

    bool UseDontDestroyOnLoad() const override { return true; }

    // The first owned source routed to the group, or none (also for a group not listed).
    engine::AudioSource* operator[](const engine::AudioMixerGroup* group) const;

    const std::vector<engine::Ref<engine::AudioSource>>& AudioSources() const { return _audioSources; }

    void OnAwake() override;

    static void DeclareFields(engine::Declaration<Audio>& d);

private:
    std::vector<engine::AudioMixerGroupRef> _audioMixerGroups;  // editor-set
    std::vector<engine::Ref<engine::AudioSource>> _audioSources;
};

}  // namespace library
