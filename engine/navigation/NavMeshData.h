#pragma once

#include <cstdint>
#include <memory>

#include "engine/math/Bounds.h"

namespace engine {

namespace navigation_detail {
struct Block;
}

// The navigation data of one agent type: what a build produced, tile by tile. It answers queries
// once it is added to the world (NavMesh::AddNavMeshData). Builds and carving run in the
// background; until a result is swapped in at the end of a frame the data keeps answering from
// what it had.
class NavMeshData {
public:
    explicit NavMeshData(int32_t agentTypeID = 0);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    int32_t AgentTypeID() const;
    // The volume of the last build that was swapped in (empty before).
    Bounds SourceBounds() const;
    // Whether a mesh has been swapped in (a build may still be running for a newer one).
    bool HasMesh() const;

    const std::shared_ptr<navigation_detail::Block>& GetBlock() const { return _block; }

private:
    std::shared_ptr<navigation_detail::Block> _block;
};

// Stands for a NavMeshData added to the world; removing it takes the data out of queries.
class NavMeshDataInstance {
public:
    NavMeshDataInstance() = default;
    explicit NavMeshDataInstance(uint32_t id) : _id(id) {}
    bool Valid() const;
    void Remove();
    uint32_t Id() const { return _id; }

private:
    uint32_t _id = 0;
};

// A build that was started; done once its result answers queries.
class NavMeshBuildOperation {
public:
    NavMeshBuildOperation() = default;
    explicit NavMeshBuildOperation(std::shared_ptr<const bool> done) : _done(std::move(done)) {}
    bool IsDone() const { return _done == nullptr || *_done; }

private:
    std::shared_ptr<const bool> _done;
};

}  // namespace engine
