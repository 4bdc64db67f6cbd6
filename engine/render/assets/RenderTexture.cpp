/*
 * Keeps a render target's size and sample count, and raises the version counter inherited from
 * Texture only when one of them really changes, so repeating a call with the same values leaves
 * the version alone. Temporary targets are not pooled here: both calls pass to the current
 * RenderSystem, and giving back null does nothing.
 */
#include "engine/render/assets/RenderTexture.h"

#include <string>

#include "engine/base/Errors.h"
#include "engine/render/RenderSystem.h"

namespace engine {

RenderTexture::RenderTexture(int32_t width, int32_t height, int32_t depth, RenderTextureFormat format)
    : _depth(depth), _format(format) {
    Resize(width, height);
    _wrapMode = TextureWrapMode::Clamp;
}

void RenderTexture::Resize(int32_t width, int32_t height) {
    if (width <= 0 || height <= 0)
        throw ArgumentOutOfRangeError("a render texture needs a positive size, not " + std::to_string(width) + " x " +
                                      std::to_string(height));
    if (width == _width && height == _height) return;
    _width = width;
    _height = height;
    ++_version;
}

int32_t RenderTexture::SamplesFor(int32_t samples) {
    // Doubles while the next step still fits: 6 goes 1, 2, 4 and stops because 8 is more than 6.
    // Zero or less gives 1, and 100 stops at 8.
    int32_t s = 1;
    while (s < 8 && s * 2 <= samples) s *= 2;
    return s;
}

void RenderTexture::SetAntiAliasing(int32_t samples) {
    const int32_t s = SamplesFor(samples);
    if (s == _antiAliasing) return;
    _antiAliasing = s;
    ++_version;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int32_t width, int32_t height, int32_t depth,
                                                           RenderTextureFormat format, int32_t antiAliasing) {
    return RenderSystem::Current().GetTemporary(width, height, depth, format, antiAliasing);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
    if (texture != nullptr) RenderSystem::Current().ReleaseTemporary(texture);
}

}  // namespace engine
