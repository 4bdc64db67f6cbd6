/*
 * Produces sound in memory by calling the renderer on the caller's thread, either on request or in
 * step with frame times. Start lends it the renderer, which must outlive its use here; before
 * that, and after Stop, neither path mixes.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioRenderer.h"

namespace engine {

NullAudioBackend::NullAudioBackend(Mode mode, int32_t sampleRate) : _mode(mode), _sampleRate(sampleRate) {}

bool NullAudioBackend::Start(AudioRenderer& renderer) {
    _renderer = &renderer;
    _owedFrames = 0;
    return true;
}

std::vector<float> NullAudioBackend::Render(int32_t frames) {
    std::vector<float> out;
    if (_renderer == nullptr || frames <= 0) return out;
    out.resize(static_cast<std::size_t>(frames) * 2);
    _renderer->Render(out.data(), frames);
    return out;
}

int32_t NullAudioBackend::FramesFor(double seconds) const {
    return static_cast<int32_t>(std::llround(seconds * _sampleRate));
}

void NullAudioBackend::OnFrame(double realSeconds) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // times.
    if (_mode != Mode::FollowFrames || _renderer == nullptr || !(realSeconds > 0)) return;
    // A long hitch is not worth mixing in full: a second is enough for every short sound to end.
    _owedFrames += std::min(realSeconds, 1.0) * _sampleRate;
    // Truncation leaves the fraction owed: at 48000 Hz a 0.01671 s frame owes 802.08, mixes 802
    // and carries 0.08 forward.
    const int32_t frames = static_cast<int32_t>(_owedFrames);
    if (frames <= 0) return;
    _owedFrames -= frames;
    _scratch.resize(static_cast<std::size_t>(frames) * 2);
    _renderer->Render(_scratch.data(), frames);
}

}  // namespace engine
