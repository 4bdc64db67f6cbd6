/*
 * Links the audio sources to the renderer: it hands out source and group slots, turns requests
 * into commands and holds the clips of voices in flight. Post keeps commands in order when the
 * queue is full, and Flush retries what waits. Events come back through Drain, which drops voice
 * records and with them the clip references. At the end of a frame OnPhase sends changed gains and
 * waiting commands, runs the backend's frame and collects the ends. Slots, parameters and groups
 * outlive the renderer, so a new backend can be brought up to date.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {

// Voices the main thread lets be in flight at once. Below the event queue's size, so every end
// the audio thread reports has room; above the renderer's voice count, so plays waiting in the
// command queue do not count against sounds that are heard.
constexpr std::size_t MaxVoicesInFlight = 512;

}  // namespace

AudioSystem::AudioSystem() { StartRenderer(std::make_unique<NullAudioBackend>(NullAudioBackend::Mode::FollowFrames)); }

AudioSystem::~AudioSystem() { StopRenderer(); }

void AudioSystem::StopRenderer() {
    // Must come first: voices read samples through raw pointers, and clearing the records below
    // may free those clips.
    if (_backend) _backend->Stop();
    // The renderer is gone with every voice: nothing plays any more, and the clips can go.
    _voices.clear();
    // Waiting commands hold raw clip pointers too and must not reach the next renderer.
    _waiting.clear();
    _renderer.reset();
    _backend.reset();
}

void AudioSystem::StartRenderer(std::unique_ptr<AudioBackend> backend) {
    _renderer = std::make_unique<AudioRenderer>(backend->SampleRate());
    if (!backend->Start(*_renderer)) {
        Log::Warning(fmt::format("audio: the {} output could not start; sound is off", backend->Name()));
        backend = std::make_unique<NullAudioBackend>(NullAudioBackend::Mode::FollowFrames);
        _renderer = std::make_unique<AudioRenderer>(backend->SampleRate());
        backend->Start(*_renderer);
    }
    _backend = std::move(backend);
    // A new renderer knows nothing: tell it about every source, group and the pause.
    for (std::size_t i = 0; i < _slots.size(); ++i)
        if (_slots[i].source != nullptr) {
            AudioRenderer::Command c;
            c.kind = AudioRenderer::Command::Kind::Params;
            c.source = static_cast<int32_t>(i);
            c.params = _slots[i].params;
            Post(c);
        }
    // Gains are never negative, so -1 differs from whatever the group has and RefreshGroups sends
    // them all.
    for (GroupEntry& g : _groups) g.sentGain = -1;
    RefreshGroups();
    if (_paused) SetPaused(true);
}

// Voices do not carry over: sources must play again, and voice ids from before the swap count as
// ended. Null selects the null backend.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) backend = std::make_unique<NullAudioBackend>(NullAudioBackend::Mode::FollowFrames);
    StopRenderer();
    StartRenderer(std::move(backend));
}

void AudioSystem::SetPaused(bool paused) {
    _paused = paused;
    AudioRenderer::Command c;
    c.kind = AudioRenderer::Command::Kind::Silence;
    c.value = paused ? 1.0f : 0.0f;
    Post(c);
}

void AudioSystem::Post(const AudioRenderer::Command& command) {
    // Order matters (a Release must not overtake the Stop before it): once something waits, all
    // later commands wait behind it.
    if (_waiting.empty() && _renderer->Post(command)) return;
    _waiting.push_back(command);
}

void AudioSystem::Drain() {
    AudioRenderer::Event e;
    while (_renderer->Poll(e)) {
        // Both kinds of event remove the voice record below; a refusal also warns, once.
        if (e.kind == AudioRenderer::Event::Kind::Refused && !_warnedVoices) {
            _warnedVoices = true;
            Log::Warning(
                fmt::format("audio: more than {} sounds at once; the newest was dropped", AudioRenderer::MaxVoices));
        }
        for (std::size_t i = 0; i < _voices.size(); ++i)
            if (_voices[i].voice == e.voice) {
                if (i + 1 != _voices.size()) _voices[i] = std::move(_voices.back());
                _voices.pop_back();
                break;
            }
    }
}

void AudioSystem::RefreshGroups() {
    for (std::size_t i = 0; i < _groups.size(); ++i) {
        const float gain = _groups[i].group->EffectiveGain();
        if (gain == _groups[i].sentGain) continue;
        _groups[i].sentGain = gain;
        AudioRenderer::Command c;
        c.kind = AudioRenderer::Command::Kind::GroupGain;
        // Entry 0 is slot 1, as slot 0 stands for no group.
        c.source = static_cast<int32_t>(i + 1);
        c.value = gain;
        Post(c);
    }
}

void AudioSystem::Flush() {
    RefreshGroups();
    std::size_t sent = 0;
    while (sent < _waiting.size() && _renderer->Post(_waiting[sent])) ++sent;
    // Removes the part that was sent: with 10 waiting and room for 4, the other 6 stay in order.
    _waiting.erase(_waiting.begin(), _waiting.begin() + static_cast<std::ptrdiff_t>(sent));
    Drain();
}

void AudioSystem::OnPhase(FramePhase phase) {
    Drain();
    if (!_playOnCreate.empty()) {
        // Moved out first, so sources queued while these play land in a fresh list instead of
        // growing the one being walked.
        const std::vector<Ref<AudioSource>> queued = std::move(_playOnCreate);
        _playOnCreate.clear();
        for (const Ref<AudioSource>& ref : queued)
            if (AudioSource* s = ref.Get(); s != nullptr && s->IsActiveAndEnabled() && s->PlayOnCreate()) s->Play();
    }
    if (phase == FramePhase::EndOfFrame) {
        // Flush comes before OnFrame so that a backend that renders there gets this frame's
        // commands, and the Drain after it picks up the ends. The unscaled time keeps sound
        // independent of the time scale.
        Flush();
        _backend->OnFrame(Time::State().unscaledDeltaTime);
        Drain();
    }
}

// Freed slots are reused before the table grows, up to MaxSources; -1 means none is left. The
// renderer is not told here, so the caller has to send the parameters next.
int32_t AudioSystem::AcquireSource(AudioSource& source) {
    int32_t slot;
    if (!_freeSlots.empty()) {
        slot = _freeSlots.back();
        _freeSlots.pop_back();
    } else if (_slots.size() < static_cast<std::size_t>(AudioRenderer::MaxSources)) {
        slot = static_cast<int32_t>(_slots.size());
        _slots.emplace_back();
    } else {
        if (!_warnedSlots) {
            _warnedSlots = true;
            Log::Warning(fmt::format("audio: more than {} audio sources; the newest stay silent",
                                     AudioRenderer::MaxSources),
                         &source);
        }
        return -1;
    }
    _slots[static_cast<std::size_t>(slot)] = SlotEntry{&source, {}};
    return slot;
}

void AudioSystem::ReleaseSource(int32_t slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= _slots.size()) return;
    AudioRenderer::Command c;
    c.kind = AudioRenderer::Command::Kind::Release;
    c.source = slot;
    // Posted before the slot is offered again. As commands keep their order, the next owner's
    // parameters and plays arrive after this Release and are not wiped by it.
    Post(c);
    _slots[static_cast<std::size_t>(slot)] = SlotEntry{};
    _freeSlots.push_back(slot);
}

void AudioSystem::SetParams(int32_t slot, const AudioRenderer::SourceParams& params) {
    // Remembered so that StartRenderer can repeat them to a new renderer.
    _slots[static_cast<std::size_t>(slot)].params = params;
    AudioRenderer::Command c;
    c.kind = AudioRenderer::Command::Kind::Params;
    c.source = slot;
    c.params = params;
    Post(c);
}

uint32_t AudioSystem::Start(int32_t slot, std::shared_ptr<const AudioClip> clip, bool main, float volumeScale,
                            double delaySeconds) {
    // Ends already reported are taken off first, so they do not count against the limit.
    Drain();
    if (_voices.size() >= MaxVoicesInFlight) {
        if (!_warnedVoices) {
            _warnedVoices = true;
            Log::Warning(fmt::format("audio: more than {} sounds at once; the newest was dropped", MaxVoicesInFlight));
        }
        return 0;
    }
    uint32_t id = _nextVoice++;
    if (id == 0) id = _nextVoice++;  // 0 means "no voice"
    AudioRenderer::Command c;
    c.kind = main ? AudioRenderer::Command::Kind::PlayMain : AudioRenderer::Command::Kind::PlayOneShot;
    c.source = slot;
    c.voice = id;
    // Taken before the clip is moved into the record below, whose reference keeps the samples
    // alive until Drain sees the voice's end.
    c.clip = clip.get();
    c.value = volumeScale;
    // Half a second at 48000 Hz is 24000 frames.
    c.delayFrames = static_cast<int64_t>(std::llround(delaySeconds * _renderer->SampleRate()));
    _voices.push_back(VoiceRecord{id, std::move(clip), slot});
    Post(c);
    return id;
}

uint32_t AudioSystem::PlayMain(int32_t slot, std::shared_ptr<const AudioClip> clip, double delaySeconds) {
    return Start(slot, std::move(clip), true, 1.0f, delaySeconds);
}

uint32_t AudioSystem::PlayOneShot(int32_t slot, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    return Start(slot, std::move(clip), false, volumeScale, 0);
}

// The voice records stay until the renderer reports the ends, since it may still be reading the
// clips.
void AudioSystem::Stop(int32_t slot) {
    AudioRenderer::Command c;
    c.kind = AudioRenderer::Command::Kind::Stop;
    c.source = slot;
    Post(c);
}

void AudioSystem::Pause(int32_t slot, bool paused) {
    AudioRenderer::Command c;
    c.kind = paused ? AudioRenderer::Command::Kind::Pause : AudioRenderer::Command::Kind::Resume;
    c.source = slot;
    Post(c);
}

// True from the moment Start records the voice, so also while its command waits or its delay runs.
bool AudioSystem::VoiceActive(uint32_t voice) {
    if (voice == 0) return false;
    Drain();
    return std::any_of(_voices.begin(), _voices.end(), [voice](const VoiceRecord& v) { return v.voice == voice; });
}

int32_t AudioSystem::GroupSlot(const std::shared_ptr<AudioMixerGroup>& group) {
    if (!group) return 0;
    for (std::size_t i = 0; i < _groups.size(); ++i)
        if (_groups[i].group == group) return static_cast<int32_t>(i + 1);
    // Slot 0 is taken, so 63 groups fit: with 63 entries, 63 + 1 reaches MaxGroups and the next
    // group is refused.
    if (_groups.size() + 1 >= static_cast<std::size_t>(AudioRenderer::MaxGroups)) {
        Log::Warning(fmt::format("audio: more than {} mixer groups in use; \"{}\" plays ungrouped",
                                 AudioRenderer::MaxGroups - 1, group->Path()));
        return 0;
    }
    // Sources hold on to slot numbers, which are positions in this list, so entries must not be
    // reordered or removed.
    _groups.push_back(GroupEntry{group, -1});
    // Sends the gain now, ahead of the parameters that will name this slot; otherwise the source
    // could be heard at the renderer's initial gain of 1.
    RefreshGroups();
    return static_cast<int32_t>(_groups.size());
}

void AudioSystem::QueuePlayOnCreate(AudioSource& source) { _playOnCreate.emplace_back(&source); }

}  // namespace engine
