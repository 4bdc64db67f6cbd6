/*
 * Turns queued commands into voices and mixes them into one stereo buffer per call to Render.
 * Render empties the command queue through Apply, which changes per-source state or calls Start to
 * fill a voice slot, then has Mix add the voices to a zeroed buffer. Voices read their source's
 * parameters and group gain for each buffer, so a change reaches sounds already playing. A
 * finished voice goes through End, whose event tells the main thread that the clip's samples are
 * no longer read.
 */
#include "engine/audio/AudioRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/audio/AudioClip.h"

namespace engine {

AudioRenderer::AudioRenderer(int32_t sampleRate)
    : _sampleRate(sampleRate),
      _commands(std::make_unique<SpscQueue<Command, 8192>>()),
      _events(std::make_unique<SpscQueue<Event, 1024>>()) {
    // Slot 0, which ungrouped sources use, relies on this: AudioSystem numbers its groups from 1
    // and never sends a gain for 0.
    _groupGains.fill(1.0f);
}

AudioRenderer::~AudioRenderer() = default;

// The slot is cleared once the event is queued. If the queue is full the voice stays used and
// ending: it is not mixed, its slot cannot be reused, and FlushEnded retries on the next buffer.
void AudioRenderer::End(Voice& v) {
    v.ending = true;
    if (_events->TryPush(Event{Event::Kind::Ended, v.id})) v = Voice{};
}

void AudioRenderer::FlushEnded() {
    for (Voice& v : _voices)
        if (v.used && v.ending && _events->TryPush(Event{Event::Kind::Ended, v.id})) v = Voice{};
}

// A source has at most one main voice playing, so a restart ends the old one. Doing this before
// the slot search lets the restart take the freed slot even when all MaxVoices were in use.
void AudioRenderer::Start(const Command& c, bool main) {
    if (main)
        for (Voice& v : _voices)
            if (v.used && !v.ending && v.main && v.source == c.source) End(v);
    Voice* free = nullptr;
    for (Voice& v : _voices)
        if (!v.used) {
            free = &v;
            break;
        }
    if (free == nullptr || c.clip == nullptr || c.clip->Frames() == 0) {
        // No room (or nothing to play): the main thread hears of it and lets go of the clip.
        if (!_events->TryPush(Event{free == nullptr ? Event::Kind::Refused : Event::Kind::Ended, c.voice})) {
            // The event queue is as large as every voice the main thread can have in flight; it
            // is only full when the main thread stopped reading, and then nobody is waiting.
        }
        return;
    }
    Voice& v = *free;
    v = Voice{};
    v.used = true;
    v.main = main;
    v.id = c.voice;
    v.source = c.source;
    v.samples = c.clip->Samples().data();
    v.frames = c.clip->Frames();
    v.channels = c.clip->Channels();
    // A 24000 Hz clip on a 48000 Hz output gives 0.5: at pitch 1, one output frame advances half a
    // clip frame.
    v.rateRatio = static_cast<double>(c.clip->SampleRate()) / _sampleRate;
    v.delay = std::max<int64_t>(0, c.delayFrames);
    v.volumeScale = c.value;
}

void AudioRenderer::Apply(const Command& c) {
    switch (c.kind) {
        case Command::Kind::Params: _sources[static_cast<std::size_t>(c.source)].params = c.params; break;
        case Command::Kind::PlayMain:
            _sources[static_cast<std::size_t>(c.source)].paused = false;
            Start(c, true);
            break;
        // A one-shot leaves the pause alone, so on a paused source it stays silent until the pause
        // is lifted.
        case Command::Kind::PlayOneShot: Start(c, false); break;
        case Command::Kind::Stop:
        case Command::Kind::Release:
            for (Voice& v : _voices)
                if (v.used && !v.ending && v.source == c.source) End(v);
            _sources[static_cast<std::size_t>(c.source)].paused = false;
            if (c.kind == Command::Kind::Release) _sources[static_cast<std::size_t>(c.source)] = Source{};
            break;
        case Command::Kind::Pause: _sources[static_cast<std::size_t>(c.source)].paused = true; break;
        case Command::Kind::Resume: _sources[static_cast<std::size_t>(c.source)].paused = false; break;
        case Command::Kind::GroupGain: _groupGains[static_cast<std::size_t>(c.source)] = c.value; break;
        case Command::Kind::Silence: _silenced = c.value != 0; break;
    }
}

void AudioRenderer::Mix(Voice& v, float* out, int32_t frames) {
    const Source& s = _sources[static_cast<std::size_t>(v.source)];
    if (s.paused) return;
    int32_t begin = 0;
    if (v.delay > 0) {
        // With a delay of 700 and buffers of 512 frames, the first buffer leaves 188 and the
        // second starts the sound at its frame 188. A paused source has returned above, so its
        // delay does not run down.
        if (v.delay >= frames) {
            v.delay -= frames;
            return;
        }
        begin = static_cast<int32_t>(v.delay);
        v.delay = 0;
    }
    const SourceParams& p = s.params;
    const float gain = p.mute ? 0.0f : p.volume * v.volumeScale * _groupGains[static_cast<std::size_t>(p.group)];
    // Balance: the far side fades out, the near side stays at full level, so a centred sound is
    // as loud as an unpanned one.
    const float left = gain * std::min(1.0f, 1.0f - p.pan);
    const float right = gain * std::min(1.0f, 1.0f + p.pan);
    // The first buffer starts at its full level; gliding up from 0 would soften the attack.
    if (!v.started) {
        v.lastLeft = left;
        v.lastRight = right;
        v.started = true;
    }
    const double step = v.rateRatio * p.pitch;
    if (!(step > 0)) return;  // pitch 0: the voice holds where it is, silent
    const bool loop = v.main && p.loop;
    // Level changes glide across the buffer instead of jumping (a jump clicks).
    const int32_t n = frames - begin;
    const float dl = (left - v.lastLeft) / static_cast<float>(n);
    const float dr = (right - v.lastRight) / static_cast<float>(n);
    float gl = v.lastLeft, gr = v.lastRight;
    double pos = v.position;
    const int64_t length = v.frames;
    const float* data = v.samples;
    for (int32_t i = begin; i < frames; ++i) {
        if (pos >= static_cast<double>(length)) {
            if (!loop) {
                End(v);
                return;
            }
            // The fraction is kept, so a loop of 100 frames at position 100.5 continues at 0.5 and
            // does not drift.
            pos = std::fmod(pos, static_cast<double>(length));
        }
        const int64_t i0 = static_cast<int64_t>(pos);
        int64_t i1 = i0 + 1;
        // The last frame has no successor: a loop blends into frame 0, otherwise the frame is
        // blended with itself, which keeps the read in bounds.
        if (i1 >= length) i1 = loop ? 0 : i0;
        const float frac = static_cast<float>(pos - static_cast<double>(i0));
        float l, r;
        if (v.channels == 1) {
            const float a = data[i0], b = data[i1];
            l = r = a + (b - a) * frac;
        } else {
            const float la = data[2 * i0], lb = data[2 * i1];
            const float ra = data[2 * i0 + 1], rb = data[2 * i1 + 1];
            l = la + (lb - la) * frac;
            r = ra + (rb - ra) * frac;
        }
        gl += dl;
        gr += dr;
        out[2 * i] += l * gl;
        out[2 * i + 1] += r * gr;
        pos += step;
    }
    v.position = pos;
    v.lastLeft = left;
    v.lastRight = right;
}

void AudioRenderer::Render(float* out, int32_t frames) {
    if (frames <= 0) return;
    Command c;
    while (_commands->TryPop(c)) Apply(c);
    FlushEnded();
    std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frames));
    int32_t active = 0;
    for (Voice& v : _voices) {
        if (!v.used || v.ending) continue;
        ++active;
        // Silencing skips Mix, so positions and delays hold and sounds continue where they were.
        // These voices still count as active.
        if (!_silenced) Mix(v, out, frames);
    }
    _activeVoices.store(active, std::memory_order_relaxed);
    for (int32_t i = 0; i < 2 * frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace engine
