#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioMixerGroup.h"

namespace engine {

// A tree of groups under a root group named "Master", with named parameters that expose group
// volumes in decibels. Main thread only: the audio system reads the gains once per frame and hands
// them to the audio thread. Groups are handed out as shared pointers that keep the whole mixer
// alive, so a source routed to a group can never outlive it.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    // -80 dB and below is silence: the gain there is exactly 0, not 1e-4.
    static constexpr float SilenceDecibels = -80.0f;
    static constexpr float MaxDecibels = 20.0f;

    // 10^(dB / 20) (amplitude), 0 at or below SilenceDecibels, capped at MaxDecibels.
    static float DecibelsToGain(float decibels);
    // The inverse; a gain of 0 (or less) gives SilenceDecibels.
    static float GainToDecibels(float gain);

    static std::shared_ptr<AudioMixer> Create(std::string name);

    const std::string& Name() const { return _name; }
    std::shared_ptr<AudioMixerGroup> Master();
    // Throws ArgumentError for an empty name, a name already in use, or a parent of another mixer.
    std::shared_ptr<AudioMixerGroup> AddGroup(std::string name, AudioMixerGroup& parent);
    // By name, or by path from the root ("Master/Effects"); null when absent.
    std::shared_ptr<AudioMixerGroup> FindGroup(std::string_view nameOrPath);
    std::vector<std::shared_ptr<AudioMixerGroup>> Groups();

    // Exposes the volume of the group under the parameter name (replacing an earlier binding).
    void ExposeVolume(std::string parameter, AudioMixerGroup& group);
    // False, changing nothing, when no parameter has the name. Values are clamped like group
    // volumes; NaN throws ArgumentOutOfRangeError.
    bool SetFloat(std::string_view parameter, float decibels);
    bool GetFloat(std::string_view parameter, float& decibels) const;
    std::vector<std::string> ExposedParameters() const;

    // The data form (docs/animation-and-audio.md): groups as a tree under "Master", exposed
    // parameters by group path. Errors are ParseErrors with the source, location and problem.
    static std::shared_ptr<AudioMixer> FromJson(std::string_view text, std::string_view sourceName = {});
    static std::shared_ptr<AudioMixer> LoadFile(const std::filesystem::path& path);

private:
    explicit AudioMixer(std::string name);
    std::shared_ptr<AudioMixerGroup> Share(AudioMixerGroup& group) {
        return std::shared_ptr<AudioMixerGroup>(shared_from_this(), &group);
    }
    struct Exposed {
        std::string name;
        AudioMixerGroup* group;
    };

    std::string _name;
    std::vector<std::unique_ptr<AudioMixerGroup>> _groups;  // [0] is Master
    std::vector<Exposed> _exposed;
};

}  // namespace engine
