#pragma once

namespace engine {

class RenderSystem;
class RenderTexture;

// Something drawn over the world after every camera: the UI's canvases plug in here. Overlays
// draw in ascending order, with the render system's low-level calls (SetTarget, SetView,
// DrawMesh) onto the screen texture.
class RenderOverlay {
public:
    virtual ~RenderOverlay() = default;
    virtual void DrawOverlay(RenderSystem& renderer, RenderTexture& screen) = 0;
    // A frame nobody sees (a headless world): whatever of drawing the game can observe, nothing
    // drawn. The UI lays its canvases out here, as it does before drawing them.
    virtual void UpdateUndrawn() {}
};

}  // namespace engine
