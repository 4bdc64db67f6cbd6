/*
 * Colours are kept by target address and the viewport is only stored, so a clear counts for the
 * whole target. With no target set, a clear is dropped.
 */
#include "engine/render/backend/NullRenderBackend.h"

#include "engine/render/assets/RenderTexture.h"

namespace engine {

void NullRenderBackend::SetTarget(const RenderTexture& target, const Viewport& viewport) {
    _target = &target;
    _viewport = viewport;
}

void NullRenderBackend::Clear(bool color, const Color& clearColor, bool /*depth*/) {
    if (color && _target != nullptr) _clearColors[_target] = clearColor;
}

Image NullRenderBackend::ReadPixels(const RenderTexture& source) {
    Image image;
    image.width = source.Width();
    image.height = source.Height();
    auto it = _clearColors.find(&source);
    // A target that never had a colour clear reads as Color::Clear(); a depth-only clear leaves
    // the remembered colour alone.
    const Color32 c = (it != _clearColors.end() ? it->second : Color::Clear()).ToColor32();
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = c.r, image.rgba[i + 1] = c.g, image.rgba[i + 2] = c.b, image.rgba[i + 3] = c.a;
    }
    return image;
}

}  // namespace engine
