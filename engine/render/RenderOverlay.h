#pragma once

namespace engine {

class Camera;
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
    // Called inside every camera's pass, after its clear and before its renderers, with the
    // camera's target and view set, for what an overlay draws with the world rather than over it
    // (UI images that write the stencil a 3D object is then masked by). Returns whether it drew,
    // changing the view; the camera then sets its own again.
    virtual bool DrawInCameraPass(RenderSystem& /*renderer*/, Camera& /*camera*/, RenderTexture& /*target*/) {
        return false;
    }
};

}  // namespace engine
