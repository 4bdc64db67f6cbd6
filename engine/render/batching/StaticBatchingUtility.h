#pragma once

#include <cstddef>
#include <span>

namespace engine {

class MeshRenderer;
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
    // The same across several roots at once (a scene's), so that many small static objects of the
    // same look (posts, trees along a track) share batches.
    static std::size_t Combine(std::span<SceneObject* const> roots);
    // The same for renderers the caller picked (the scene's load-time pass leaves out the
    // branches under a StaticBatchRoot).
    static std::size_t CombineRenderers(std::span<MeshRenderer* const> renderers);
};

}  // namespace engine
