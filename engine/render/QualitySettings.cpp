/*
 * Reads and writes the quality state held by the current world's render system, so a setting
 * belongs to that world; some setters round or clamp before storing.
 */
#include "engine/render/QualitySettings.h"

#include <algorithm>

#include "engine/render/RenderSystem.h"
#include "engine/render/assets/RenderTexture.h"

namespace engine {

QualityState& QualitySettings::State() { return RenderSystem::Current().Quality(); }

ShadowQuality QualitySettings::Shadows() { return State().shadows; }
void QualitySettings::SetShadows(ShadowQuality quality) { State().shadows = quality; }
float QualitySettings::ShadowDistance() { return State().shadowDistance; }
// Zero comes first on purpose to the result: a NaN fails the comparison inside max, so it is
// stored as 0, like negatives.
void QualitySettings::SetShadowDistance(float distance) { State().shadowDistance = std::max(0.0f, distance); }
int32_t QualitySettings::ShadowMapSize() { return State().shadowMapSize; }
void QualitySettings::SetShadowMapSize(int32_t size) {
    // Doubles from 256 until the request is covered or 4096 is reached: 1025 gives 2048, 9000
    // gives 4096.
    int32_t s = 256;
    while (s < size && s < 4096) s *= 2;
    State().shadowMapSize = s;
}

int32_t QualitySettings::SoftShadowTaps() { return State().softShadowTaps; }
void QualitySettings::SetSoftShadowTaps(int32_t taps) { State().softShadowTaps = taps >= 9 ? 9 : taps >= 4 ? 4 : 1; }

int32_t QualitySettings::AntiAliasing() { return State().antiAliasing; }
void QualitySettings::SetAntiAliasing(int32_t samples) { State().antiAliasing = RenderTexture::SamplesFor(samples); }
bool QualitySettings::Decoration() { return State().decoration; }
void QualitySettings::SetDecoration(bool on) { State().decoration = on; }

}  // namespace engine
