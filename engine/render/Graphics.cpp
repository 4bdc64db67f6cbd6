/*
 * Forwards blits and the draw-call query to the current world's render system; a plain copy
 * travels as a null material with pass -1, so both overloads share one path.
 */
#include "engine/render/Graphics.h"

#include "engine/render/RenderSystem.h"

namespace engine {

void Graphics::Blit(const RenderTexture& source, const RenderTexture& destination) {
    RenderSystem::Current().Blit(source, destination, nullptr, -1);
}

void Graphics::Blit(const RenderTexture& source, const RenderTexture& destination, const Material& material,
                    int32_t pass) {
    RenderSystem::Current().Blit(source, destination, &material, pass);
}

int32_t Graphics::DrawCallCount() { return RenderSystem::Current().LastFrameStats().drawCalls; }

}  // namespace engine
