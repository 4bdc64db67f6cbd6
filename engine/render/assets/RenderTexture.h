#pragma once

#include <memory>

#include "engine/render/assets/Texture.h"

namespace engine {

class RenderSystem;

// A texture cameras and blits draw into. A colour target (ARGB32, ARGBHalf) has a depth-stencil
// buffer when depth is 16 or more; a Depth target is a depth map (shadow maps), sampled with
// comparison. The screen itself is represented by one of these as well (IsScreen), so full-screen
// effects treat "the camera's output" the same whether it goes to a texture or to the display.
class RenderTexture final : public Texture {
public:
    RenderTexture(int32_t width, int32_t height, int32_t depth = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);

    int32_t Depth() const { return _depth; }
    RenderTextureFormat Format() const { return _format; }
    bool IsScreen() const { return _isScreen; }
    // Changes the size; the device storage is remade at next use.
    void Resize(int32_t width, int32_t height);

    // A pooled target from the current world's renderer: reused across frames instead of
    // re-allocated. Give it back with ReleaseTemporary.
    static std::shared_ptr<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::ARGB32);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

private:
    friend class RenderSystem;
    int32_t _depth;
    RenderTextureFormat _format;
    bool _isScreen = false;
};

}  // namespace engine
