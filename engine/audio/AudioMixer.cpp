/*
 * Holds a tree of volume groups under one Master and turns their decibel settings into gains. The
 * mixer owns the groups in one flat list, while parent and child links and exposed parameters are
 * plain pointers into it. Setting an exposed parameter changes its group's volume, and a group's
 * effective gain is worked out on request from itself and its ancestors. FromJson builds the same
 * structure through the public calls, groups first and parameters after.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/Errors.h"
#include "engine/serialization/JsonValues.h"

namespace engine {

float AudioMixer::DecibelsToGain(float decibels) {
    if (!(decibels > SilenceDecibels)) return 0.0f;  // NaN reads as silence too
    // Amplitude scale, 20 dB per factor of ten: within the limits, -20 dB gives 0.1 and 0 dB gives
    // 1.
    return std::pow(10.0f, std::min(decibels, MaxDecibels) / 20.0f);
}

float AudioMixer::GainToDecibels(float gain) {
    // Catches zero, negative and NaN gains, for which the logarithm has no usable value.
    if (!(gain > 0)) return SilenceDecibels;
    return std::clamp(20.0f * std::log10(gain), SilenceDecibels, MaxDecibels);
}

// Recurses up to the root, giving paths such as "Master/Music/Drums"; the root's path is just its
// name.
std::string AudioMixerGroup::Path() const { return _parent == nullptr ? _name : _parent->Path() + "/" + _name; }

void AudioMixerGroup::SetVolumeDecibels(float decibels) {
    // Tested before the clamp, because std::clamp would let NaN through. Other values out of range
    // are clamped without an error.
    if (std::isnan(decibels))
        throw ArgumentOutOfRangeError(fmt::format("mixer group \"{}\": a volume of NaN dB", Path()));
    _volumeDecibels = std::clamp(decibels, AudioMixer::SilenceDecibels, AudioMixer::MaxDecibels);
}

// Gains multiply where decibels would add: -20 dB under a parent at -20 dB gives 0.1 * 0.1 = 0.01.
// One silent ancestor makes the result 0.
float AudioMixerGroup::EffectiveGain() const {
    float gain = 1;
    for (const AudioMixerGroup* g = this; g != nullptr; g = g->_parent)
        gain *= AudioMixer::DecibelsToGain(g->_volumeDecibels);
    return gain;
}

AudioMixer::AudioMixer(std::string name) : _name(std::move(name)) {
    // Master must stay the first entry: Master() and FromJson take it from the front. Groups are
    // held by pointer so their addresses survive growth of the list.
    _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, "Master", nullptr)));
}

std::shared_ptr<AudioMixer> AudioMixer::Create(std::string name) {
    return std::shared_ptr<AudioMixer>(new AudioMixer(std::move(name)));
}

std::shared_ptr<AudioMixerGroup> AudioMixer::Master() { return Share(*_groups.front()); }

std::shared_ptr<AudioMixerGroup> AudioMixer::AddGroup(std::string name, AudioMixerGroup& parent) {
    if (&parent.Mixer() != this)
        throw ArgumentError(
            fmt::format("mixer \"{}\": the parent \"{}\" belongs to another mixer", _name, parent.Name()));
    // A slash would be confused with the separator in paths.
    if (name.empty() || name.find('/') != std::string::npos)
        throw ArgumentError(fmt::format("mixer \"{}\": \"{}\" is not a group name", _name, name));
    // Names are unique in the whole mixer, not just among siblings, so a bare name finds one
    // group. "Master" is taken from the start.
    for (const auto& g : _groups)
        if (g->Name() == name) throw ArgumentError(fmt::format("mixer \"{}\" already has a group \"{}\"", _name, name));
    _groups.push_back(std::unique_ptr<AudioMixerGroup>(new AudioMixerGroup(*this, std::move(name), &parent)));
    parent._children.push_back(_groups.back().get());
    return Share(*_groups.back());
}

std::shared_ptr<AudioMixerGroup> AudioMixer::FindGroup(std::string_view nameOrPath) {
    // Paths are built and compared only when the text has a slash, which no added group's name can
    // contain.
    for (const auto& g : _groups)
        if (g->Name() == nameOrPath || (nameOrPath.find('/') != std::string_view::npos && g->Path() == nameOrPath))
            return Share(*g);
    return nullptr;
}

std::vector<std::shared_ptr<AudioMixerGroup>> AudioMixer::Groups() {
    std::vector<std::shared_ptr<AudioMixerGroup>> out;
    for (const auto& g : _groups) out.push_back(Share(*g));
    return out;
}

void AudioMixer::ExposeVolume(std::string parameter, AudioMixerGroup& group) {
    if (&group.Mixer() != this)
        throw ArgumentError(
            fmt::format("mixer \"{}\": the group \"{}\" belongs to another mixer", _name, group.Name()));
    for (Exposed& e : _exposed)
        if (e.name == parameter) {
            // Exposing a known parameter again points it at the new group and keeps its place in
            // the list.
            e.group = &group;
            return;
        }
    _exposed.push_back(Exposed{std::move(parameter), &group});
}

bool AudioMixer::SetFloat(std::string_view parameter, float decibels) {
    // Comes before the lookup, so NaN throws even for an unknown parameter instead of returning
    // false.
    if (std::isnan(decibels))
        throw ArgumentOutOfRangeError(fmt::format("mixer \"{}\": parameter \"{}\" set to NaN dB", _name, parameter));
    for (Exposed& e : _exposed)
        if (e.name == parameter) {
            e.group->SetVolumeDecibels(decibels);
            return true;
        }
    return false;
}

// Reads back the group's stored volume, so a value set out of range returns clamped. An unknown
// name leaves decibels untouched.
bool AudioMixer::GetFloat(std::string_view parameter, float& decibels) const {
    for (const Exposed& e : _exposed)
        if (e.name == parameter) {
            decibels = e.group->VolumeDecibels();
            return true;
        }
    return false;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
    std::vector<std::string> names;
    for (const Exposed& e : _exposed) names.push_back(e.name);
    return names;
}

// ---------------------------------------------------------------- the data form

namespace {

using Json = json::UnorderedJson;

// Carries the source name and reports each problem with the member path where it lies, such as
// "master.children[0].volume".
struct MixerReader {
    std::string source;
    [[noreturn]] void Fail(const std::string& at, const std::string& problem) const {
        throw ParseError(source, at, problem);
    }

    // Fills a group that already exists, then adds and fills its children depth first, so each
    // parent is in the mixer before its children. The name member is accepted here but read by the
    // caller.
    void ReadGroup(AudioMixer& mixer, AudioMixerGroup& group, const Json& v, const std::string& at) const {
        if (!v.is_object()) Fail(at, "expected an object");
        for (const auto& item : v.items())
            if (item.key() != "name" && item.key() != "volume" && item.key() != "children")
                Fail(at + "." + item.key(), "unknown member");
        if (const auto volume = v.find("volume"); volume != v.end()) {
            if (!volume->is_number()) Fail(at + ".volume", "expected a number of decibels");
            group.SetVolumeDecibels(volume->get<float>());
        }
        if (const auto children = v.find("children"); children != v.end()) {
            if (!children->is_array()) Fail(at + ".children", "expected an array");
            for (std::size_t i = 0; i < children->size(); ++i) {
                const std::string cat = fmt::format("{}.children[{}]", at, i);
                const Json& c = (*children)[i];
                // The order matters: indexing a const JSON object by a key it lacks is undefined,
                // so contains must come first.
                if (!c.is_object() || !c.contains("name") || !c["name"].is_string())
                    Fail(cat, "a group needs a \"name\" string");
                const std::string name = c["name"].get<std::string>();
                std::shared_ptr<AudioMixerGroup> child;
                // AddGroup's complaint about a bad or duplicate name is rethrown as a ParseError
                // that says where in the data it occurred.
                try {
                    child = mixer.AddGroup(name, group);
                } catch (const ArgumentError& e) {
                    Fail(cat + ".name", e.what());
                }
                ReadGroup(mixer, *child, c, cat);
            }
        }
    }
};

}  // namespace

std::shared_ptr<AudioMixer> AudioMixer::FromJson(std::string_view text, std::string_view sourceName) {
    const MixerReader r{std::string(sourceName)};
    const Json root = json::ParseUnordered(text, r.source);
    if (!root.is_object()) r.Fail("", "expected an object");
    for (const auto& item : root.items())
        if (item.key() != "name" && item.key() != "master" && item.key() != "exposed")
            r.Fail(item.key(), "unknown member");
    std::string name;
    if (const auto n = root.find("name"); n != root.end()) {
        if (!n->is_string()) r.Fail("name", "expected a string");
        name = n->get<std::string>();
    }
    auto mixer = Create(name);
    // Without this member the mixer has just its Master group.
    if (const auto master = root.find("master"); master != root.end()) {
        if (master->contains("name")) r.Fail("master.name", "the root group is always \"Master\"");
        r.ReadGroup(*mixer, *mixer->_groups.front(), *master, "master");
    }
    // Handled after the tree whatever the order in the text, since the groups named here must
    // already exist.
    if (const auto exposed = root.find("exposed"); exposed != root.end()) {
        if (!exposed->is_object()) r.Fail("exposed", "expected an object of parameter: group path");
        for (const auto& item : exposed->items()) {
            const std::string at = "exposed." + item.key();
            if (!item.value().is_string()) r.Fail(at, "expected the name or path of a group");
            auto group = mixer->FindGroup(item.value().get<std::string>());
            if (!group) r.Fail(at, fmt::format("there is no group \"{}\"", item.value().get<std::string>()));
            mixer->ExposeVolume(item.key(), *group);
        }
    }
    return mixer;
}

std::shared_ptr<AudioMixer> AudioMixer::LoadFile(const std::filesystem::path& path) {
    return FromJson(json::ReadTextFile(path), path.string());
}

}  // namespace engine
