/*
 * Forwards the path to the current RenderSystem; no pixels are read here.
 */
#include "engine/render/backend/ScreenCapture.h"

#include "engine/render/RenderSystem.h"

namespace engine {

void ScreenCapture::CaptureScreenshot(const std::filesystem::path& path) {
    RenderSystem::Current().CaptureScreenshot(path);
}

}  // namespace engine
