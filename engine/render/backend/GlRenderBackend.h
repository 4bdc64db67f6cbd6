#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/backend/RenderBackend.h"

namespace engine {

class Shader;

// The OpenGL backend: desktop OpenGL 3.3 core or OpenGL ES 3.0, through libepoxy. It needs a
// current context for its whole life (the platform's window owns that context). Device storage
// of meshes and textures is made on first draw and follows their versions; storage of objects
// that die is freed at the next frame, on this thread.
class GlRenderBackend final : public RenderBackend {
public:
    GlRenderBackend();
    ~GlRenderBackend() override;
    GlRenderBackend(const GlRenderBackend&) = delete;
    GlRenderBackend& operator=(const GlRenderBackend&) = delete;

    std::string_view Name() const override { return "opengl"; }
    bool ProducesPixels() const override { return true; }
    bool IsGles() const { return _gles; }
    // "OpenGL ES 3.2 Mesa ... (llvmpipe ...)".
    std::string DeviceDescription() const;

    void BeginFrame() override;
    void EndFrame() override;
    void SetTarget(const RenderTexture& target, const Viewport& viewport) override;
    void Clear(bool color, const Color& clearColor, bool depth) override;
    void SetView(const ViewConstants& constants) override;
    void Draw(const DrawItem& item) override;
    Image ReadPixels(const RenderTexture& source) override;
    void Present(const RenderTexture& screen, int32_t windowWidth, int32_t windowHeight) override;

    // Compiles every pass of the shader (with the given keywords) now; returns the first error
    // log, empty when all compiled.
    std::string Compile(const Shader& shader, const std::vector<std::string>& keywords = {});

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
    bool _gles = false;
};

}  // namespace engine
