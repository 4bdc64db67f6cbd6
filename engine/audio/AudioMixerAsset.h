#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/content/Asset.h"

namespace engine {

// A mixer file as a resource: "Audio/Game" is resources/Audio/Game.mixer.json. Each world loads
// its own copy, so volumes set while playing start over with the next run.
class AudioMixerAsset : public Asset {
public:
    static constexpr const char* Extension = ".mixer.json";

    AudioMixerAsset(std::string path, std::shared_ptr<AudioMixer> mixer)
        : Asset(std::move(path)), _mixer(std::move(mixer)) {}
    const std::shared_ptr<AudioMixer>& Mixer() const { return _mixer; }

private:
    std::shared_ptr<AudioMixer> _mixer;
};

}  // namespace engine
