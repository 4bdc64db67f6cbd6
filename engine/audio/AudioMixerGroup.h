#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioMixer;

// A bus of the mixer: sources routed to it, and to its child groups, pass through its volume.
class AudioMixerGroup {
public:
    const std::string& Name() const { return _name; }
    AudioMixer& Mixer() const { return *_mixer; }
    AudioMixerGroup* Parent() const { return _parent; }
    const std::vector<AudioMixerGroup*>& Children() const { return _children; }
    // "Master/Effects/Pickups".
    std::string Path() const;

    float VolumeDecibels() const { return _volumeDecibels; }
    // Clamped to [AudioMixer::SilenceDecibels, AudioMixer::MaxDecibels]; NaN throws
    // ArgumentOutOfRangeError.
    void SetVolumeDecibels(float decibels);
    // The gain of this group and every group above it, multiplied.
    float EffectiveGain() const;

private:
    friend class AudioMixer;
    AudioMixerGroup(AudioMixer& mixer, std::string name, AudioMixerGroup* parent)
        : _mixer(&mixer), _name(std::move(name)), _parent(parent) {}

    AudioMixer* _mixer;
    std::string _name;
    AudioMixerGroup* _parent;
    std::vector<AudioMixerGroup*> _children;
    float _volumeDecibels = 0.0f;
};

}  // namespace engine
