/*
 * Gives each listed mixer group its own audio source and finds that source again by group. OnAwake
 * walks the group list once and adds one source per entry to the owner. The index operator then
 * searches those sources for one whose output group is the same pointer. Before OnAwake has run,
 * the list is empty and a lookup returns null.
 */
#include "library/effects/Audio.h"

#include <fmt/format.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/serialization/ComponentRegistry.h"
#include "engine/serialization/Declaration.h"

namespace library {

engine::AudioSource* Audio::operator[](const engine::AudioMixerGroup* group) const {
    if (group == nullptr) return nullptr;
    // If a group is listed twice, the source made for the earlier entry wins.
    for (const auto& ref : _audioSources)
        if (engine::AudioSource* source = ref.Get(); source != nullptr && source->OutputGroup() == group) return source;
    return nullptr;
}

void Audio::OnAwake() {
    _audioSources.clear();
    _audioSources.reserve(_audioMixerGroups.size());
    for (const engine::AudioMixerGroupRef& ref : _audioMixerGroups) {
        engine::AudioSource& source = Owner().AddComponent<engine::AudioSource>();
        std::shared_ptr<engine::AudioMixerGroup> group = ref.Get();
        // The source is still made, so the list keeps the groups' order; it plays past the mixer.
        if (!group)
            engine::Log::Error(fmt::format("AUDIO: there is no mixer group \"{}\" in \"{}\"", ref.group,
                                           ref.mixer.Path()),
                               this);
        // The move empties the local pointer, so the null check has to come first.
        source.SetOutputGroup(std::move(group));
        _audioSources.emplace_back(&source);
    }
}

void Audio::DeclareFields(engine::Declaration<Audio>& d) { d.Field("_audioMixerGroups", &Audio::_audioMixerGroups); }

}  // namespace library

GR_REGISTER_COMPONENT(library::Audio);
