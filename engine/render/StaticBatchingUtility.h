#pragma once

#include <cstddef>

namespace engine {

class SceneObject;
class World;

// Combines the static meshes under a root into batches: every active MeshRenderer on an object
// marked static, with a mesh, is grouped by material (one batch per material, layer and shadow
// setting) and from then on drawn from the batch. Returns the number of renderers batched.
// Objects must stay where they are afterwards; a batched renderer whose material changes later
// leaves its batch and draws alone.
class StaticBatchingUtility {
public:
    static std::size_t Combine(SceneObject& root);
};

}  // namespace engine
