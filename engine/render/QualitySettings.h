#pragma once

#include <cstdint>

#include "engine/render/RenderEnums.h"

namespace engine {

struct QualityState {
    ShadowQuality shadows = ShadowQuality::HardOnly;
    // Shadows are drawn up to this distance from the camera.
    float shadowDistance = 60.0f;
    int32_t shadowMapSize = 2048;
    // Soft shadows (a Soft light under ShadowQuality::All): bilinear comparisons of the filter,
    // 1 (2 x 2 texels), 4 (a rotated grid) or 9 (a 3 x 3 grid; both smooth over about 4 x 4
    // texels, the four for under half the lookups). Hard lights keep one texel.
    int32_t softShadowTaps = 4;
    // Samples per pixel of the screen (multisample anti-aliasing): 1 is none.
    int32_t antiAliasing = 1;
    // Decoration that is no part of play: off, a sky box camera clears to its sky's horizon colour
    // instead of drawing the gradient, and the game leaves out what it marks as decoration.
    bool decoration = true;
};

// Static access to the current world's quality settings (what the graphics level changes).
class QualitySettings {
public:
    static ShadowQuality Shadows();
    static void SetShadows(ShadowQuality quality);
    static float ShadowDistance();
    static void SetShadowDistance(float distance);
    static int32_t ShadowMapSize();
    // Rounded to a power of two in 256..4096.
    static void SetShadowMapSize(int32_t size);

    static int32_t SoftShadowTaps();
    // 1, 4 or 9; another count is taken as the nearest of those at or below it (at least 1).
    static void SetSoftShadowTaps(int32_t taps);
    // Multisample anti-aliasing of the screen (and of the pictures cameras with image effects
    // draw for it): 1 (off), 2, 4 or 8 samples per pixel; 0 reads as off, other counts as the
    // nearest of those at or below them. The device may give fewer (its maximum).
    static int32_t AntiAliasing();
    static void SetAntiAliasing(int32_t samples);
    static bool Decoration();
    static void SetDecoration(bool on);
    static QualityState& State();
};

}  // namespace engine
