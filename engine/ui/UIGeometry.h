#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/ui/UIVertex.h"

namespace engine {

class Camera;
class Material;
class Texture;

// How a batch uses the stencil buffer: masks count their nesting depth in it. A mask's graphic
// raises the value inside its shape from reference - 1 to reference (Push), what it masks draws
// where the value equals the reference (Test), and after its children the mask lowers the value
// again (Pop).
enum class UIStencil : uint8_t { None = 0, Test = 1, Push = 2, Pop = 3 };

// A view the UI is drawn through: a camera (screen-space camera and world-space canvases), or
// none for overlays, whose positions are screen pixels.
struct UIView {
    Camera* camera = nullptr;
};

// One draw call: a run of triangles with one material, texture and stencil state.
struct UIBatch {
    const Material* material = nullptr;  // nullptr: the UI's default material
    std::shared_ptr<Texture> texture;
    UIStencil stencil = UIStencil::None;
    uint8_t stencilRef = 0;
    int32_t view = 0;
    uint32_t indexStart = 0;
    uint32_t indexCount = 0;
};

// Everything the UI draws in one frame, renderer-independent: vertices in world space (screen
// pixels for overlays), indices, and the batches in drawing order.
class UIGeometry {
public:
    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
        views.clear();
    }
    std::vector<UIVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UIBatch> batches;
    std::vector<UIView> views;
};

}  // namespace engine
