#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"
#include "engine/content/Asset.h"

namespace engine {

// A sound file as a resource: "Sounds/Pickup" is resources/Sounds/Pickup.wav.
class AudioClipAsset : public Asset {
public:
    static constexpr const char* Extension = ".wav";

    AudioClipAsset(std::string path, std::shared_ptr<const AudioClip> clip)
        : Asset(std::move(path)), _clip(std::move(clip)) {}
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }

private:
    std::shared_ptr<const AudioClip> _clip;
};

}  // namespace engine
