#pragma once

#include <cstdint>

namespace engine {

// What the last rendered frame cost.
struct RenderStats {
    int32_t drawCalls = 0;                // every draw submitted, shadow and depth passes included
    int32_t shadowDrawCalls = 0;          // of which in shadow maps
    int32_t batchedDrawCalls = 0;         // of which drew static batches
    int32_t dynamicBatchedDrawCalls = 0;  // of which drew several small meshes combined this frame
    int64_t triangles = 0;
    int32_t camerasRendered = 0;
    // Headless frames nobody sees count only the renderers they test: those somebody observes
    // (visibility hooks on the object, an IsVisible read).
    int32_t visibleRenderers = 0;
};

}  // namespace engine
