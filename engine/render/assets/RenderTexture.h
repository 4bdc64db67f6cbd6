#pragma once

#include <memory>

#include "engine/render/assets/Texture.h"

namespace engine {

class RenderSystem;

// A texture cameras and blits draw into. A colour target (ARGB32, ARGBHalf) has a depth-stencil
// buffer when depth is 16 or more; a Depth target is a depth map (shadow maps), sampled with
// comparison. The screen itself is represented by one of these as well (IsScreen), so full-screen
// effects treat "the camera's output" the same whether it goes to a texture or to the display.
//
// A colour target with anti-aliasing above 1 is drawn with that many samples per pixel and
// resolved to one colour per pixel before anything reads it (sampling, ReadPixels, Present); the
// device may give fewer samples than asked (its maximum), and depth maps have none.
class RenderTexture final : public Texture {
public:
    RenderTexture(int32_t width, int32_t height, int32_t depth = 24,
                  RenderTextureFormat format = RenderTextureFormat::ARGB32);

    int32_t Depth() const { return _depth; }
    RenderTextureFormat Format() const { return _format; }
    bool IsScreen() const { return _isScreen; }
    // Samples per pixel: 1 (none), 2, 4 or 8.
    int32_t AntiAliasing() const { return _antiAliasing; }
    // Taken to the nearest of 1, 2, 4 and 8 at or below it; the device storage is remade at next use.
    void SetAntiAliasing(int32_t samples);
    // A sample count as SetAntiAliasing takes it (1, 2, 4 or 8).
    static int32_t SamplesFor(int32_t samples);
    // Changes the size; the device storage is remade at next use.
    void Resize(int32_t width, int32_t height);

    // A pooled target from the current world's renderer: reused across frames instead of
    // re-allocated. Give it back with ReleaseTemporary.
    static std::shared_ptr<RenderTexture> GetTemporary(int32_t width, int32_t height, int32_t depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::ARGB32,
                                                       int32_t antiAliasing = 1);
    static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

private:
    friend class RenderSystem;
    int32_t _depth;
    RenderTextureFormat _format;
    int32_t _antiAliasing = 1;
    bool _isScreen = false;
};

}  // namespace engine
