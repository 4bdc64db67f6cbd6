#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioMixerAsset.h"
#include "engine/content/AssetRef.h"

namespace engine {

class AudioMixerGroup;

// An editor-set reference to a mixer group: the mixer resource and the group's name or path in
// it. Files write {"mixer": "Audio/Game", "group": "Effects"}.
struct AudioMixerGroupRef {
    AssetRef<AudioMixerAsset> mixer;
    std::string group;

    bool Empty() const { return mixer.Empty(); }
    // Null when the mixer or the group is not there.
    std::shared_ptr<AudioMixerGroup> Get() const;

    static void DeclareFields(Declaration<AudioMixerGroupRef>& d);
};

}  // namespace engine
