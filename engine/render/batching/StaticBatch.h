#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/render/RenderEnums.h"
#include "engine/render/assets/Material.h"
#include "engine/render/assets/Mesh.h"

namespace engine {

class Renderer;

// Static meshes that share a material, combined into one world-space mesh. Each member keeps its
// index range, so a frame draws the visible, still-running members, and runs of neighbouring
// members go out as one draw call.
class StaticBatch {
public:
    struct Member {
        Ref<Renderer> renderer;
        uint32_t first = 0;
        uint32_t count = 0;
        Bounds bounds;
    };

    std::shared_ptr<Mesh> mesh;
    std::shared_ptr<Material> material;
    int32_t layer = 0;
    ShadowCastingMode shadowCasting = ShadowCastingMode::On;
    bool receiveShadows = true;
    std::vector<Member> members;
};

}  // namespace engine
