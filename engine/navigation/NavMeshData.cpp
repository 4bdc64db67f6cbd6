/*
 * Ties each NavMeshData to a block listed in the current world's navigation state and unlists it
 * on destruction. An instance holds just an id, looked up among the listed blocks, so it turns
 * invalid by itself once its block is gone.
 */
#include "engine/navigation/NavMeshData.h"

#include <algorithm>

#include "engine/navigation/NavigationWorld.h"
#include "engine/navigation/internal/NavState.h"

namespace engine {

using namespace navigation_detail;

NavMeshData::NavMeshData(int32_t agentTypeID) : _block(std::make_shared<Block>()) {
    _block->agentTypeID = agentTypeID;
    NavigationWorld& world = NavigationWorld::Current();
    State& s = world.GetState();
    _block->id = s.nextBlockId++;
    _block->world = &world;
    s.blocks.push_back(_block.get());
}

NavMeshData::~NavMeshData() {
    // Null once the world's state was destroyed first; there is then no list to leave.
    if (NavigationWorld* world = _block->world) {
        State& s = world->GetState();
        std::erase(s.blocks, _block.get());
        s.Send(DropBlockCommand{_block->id});
    }
}

int32_t NavMeshData::AgentTypeID() const { return _block->agentTypeID; }
Bounds NavMeshData::SourceBounds() const { return _block->bounds; }
bool NavMeshData::HasMesh() const { return _block->mesh != nullptr; }

namespace {
Block* BlockOfInstance(uint32_t id) {
    NavigationWorld* world = NavigationWorld::Find();
    // Blocks not added to the world carry instance 0, so looking up 0 would match one of them.
    if (world == nullptr || id == 0) return nullptr;
    for (Block* b : world->GetState().blocks)
        if (b->instance == id) return b;
    return nullptr;
}
}  // namespace

bool NavMeshDataInstance::Valid() const { return BlockOfInstance(_id) != nullptr; }

void NavMeshDataInstance::Remove() {
    if (Block* b = BlockOfInstance(_id)) b->instance = 0;
}

}  // namespace engine
