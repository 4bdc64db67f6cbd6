#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Matrix4x4.h"

namespace engine {

class Mesh;

// Draws of small meshes that share a material go out as one draw: their vertices are moved into
// world space and written into a mesh of the frame. A level is mostly small moving things (bricks,
// pickups, spikes) whose single draws would otherwise cost far more than the few vertices each
// carries; on a phone the draw count is what a frame pays for. The meshes are pooled and refilled
// in place, so steady frames allocate nothing.
class DynamicBatcher {
public:
    // Meshes above this many vertices draw alone: copying them every frame costs more than a draw.
    static constexpr int32_t MaxMemberVertices = 300;
    static constexpr std::size_t MaxBatchVertices = 32768;

    struct Member {
        const Mesh* mesh;
        uint32_t indexStart;
        uint32_t indexCount;
        const Matrix4x4* objectToWorld;
    };

    static bool Batchable(const Mesh& mesh);

    // Every mesh of the pool is free again (once per frame, before the first camera).
    void BeginFrame() { _used = 0; }
    // One mesh of the frame holding the members, in order, in world space.
    const Mesh& Combine(const std::vector<Member>& members);

    std::size_t PoolSize() const { return _pool.size(); }

private:
    std::vector<std::shared_ptr<Mesh>> _pool;
    std::size_t _used = 0;
};

}  // namespace engine
