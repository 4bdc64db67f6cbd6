#pragma once

#include <cstdint>

namespace engine {

class Material;
class RenderTexture;

// Static drawing helpers on the current world's renderer.
class Graphics {
public:
    // Copies source to destination (a plain copy, or through one pass of the material, -1 for
    // all passes); the material reads the source as "_MainTex". Full-screen effects call this
    // from their render-image hook.
    static void Blit(const RenderTexture& source, const RenderTexture& destination);
    static void Blit(const RenderTexture& source, const RenderTexture& destination, const Material& material,
                     int32_t pass = -1);
    // Draw calls of the last rendered frame.
    static int32_t DrawCallCount();
};

}  // namespace engine
