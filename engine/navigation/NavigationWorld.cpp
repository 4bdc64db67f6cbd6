/*
 * Passes work between the main thread and a worker thread, and installs finished meshes at the end
 * of a frame. Commands gather in the outbox; HandOver moves them to the inbox and fetches results
 * under the mutex, and Apply then puts those into the blocks, which belong to the main thread.
 * When the lock is taken, both directions simply wait for a later frame.
 */
#include "engine/navigation/NavigationWorld.h"

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/internal/NavState.h"

namespace engine {

namespace navigation_detail {

State::State() = default;

State::~State() {
    if (thread.joinable()) {
        {
            // Setting the flag under the mutex keeps a worker that is just about to wait from
            // missing the wake-up.
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }
    for (Result& r : results) FreeResult(r);
    for (Result& r : taken) FreeResult(r);
    // NavMeshData owns the blocks and may outlive this state; the null tells its destructor to
    // leave the state alone.
    for (Block* b : blocks) b->world = nullptr;
}

Block* State::FindBlock(uint32_t id) const {
    for (Block* b : blocks)
        if (b->id == id) return b;
    return nullptr;
}

Block* State::QueryBlock(int32_t agentTypeID) const {
    for (Block* b : blocks)
        if (b->instance != 0 && b->agentTypeID == agentTypeID && b->mesh != nullptr) return b;
    return nullptr;
}

void State::EnsureThread() {
    if (thread.joinable()) return;
    worker = std::make_unique<Worker>();
    thread = std::thread([this] { worker->Run(*this); });
}

void State::HandOver(bool waitForLock) {
    // Read without the lock, so a frame with nothing to pass either way does not touch the mutex.
    const bool finished = hasResults.load(std::memory_order_acquire);
    if (outbox.empty() && !finished) return;
    // The thread starts with the first command, so a world that sends none has no worker.
    if (!outbox.empty()) EnsureThread();
    std::unique_lock lock(mutex, std::defer_lock);
    // The frame never waits for the worker: if it holds the hand-over right now, try next frame.
    if (waitForLock)
        lock.lock();
    else if (!lock.try_lock())
        return;
    const bool sent = !outbox.empty();
    // Appending keeps the order of commands when an earlier batch is still in the inbox.
    for (Command& c : outbox) inbox.push_back(std::move(c));
    outbox.clear();
    for (Result& r : results) taken.push_back(std::move(r));
    results.clear();
    hasResults.store(false, std::memory_order_relaxed);
    lock.unlock();
    if (sent) wake.notify_one();
}

void State::Apply() {
    for (Result& result : taken) {
        if (auto* mesh = std::get_if<MeshResult>(&result)) {
            if (Block* b = FindBlock(mesh->block)) {
                // Replaced before the mesh, so the old query is freed while the mesh it refers to
                // still exists.
                b->query = std::move(mesh->query);
                b->mesh = std::move(mesh->mesh);
                b->bounds = mesh->bounds;
            }
            // Set even when the block is gone, so whoever watches the build sees it end.
            if (mesh->done) *mesh->done = true;
        } else if (auto* patch = std::get_if<PatchResult>(&result)) {
            Block* b = FindBlock(patch->block);
            dtNavMesh* m = b != nullptr ? b->mesh.get() : nullptr;
            for (TileBlob& t : patch->tiles) {
                if (m == nullptr) break;
                // Detour refuses a tile where one already stands, so the old one must go first.
                if (const dtTileRef ref = m->getTileRefAt(t.tx, t.ty, t.layer)) m->removeTile(ref, nullptr, nullptr);
                // On success the mesh owns the buffer and frees it, so the pointer is cleared
                // before FreeResult runs; after a failure it stays for FreeResult.
                if (t.data != nullptr && dtStatusSucceed(m->addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr)))
                    t.data = nullptr;
            }
            FreeResult(result);
        }
    }
    taken.clear();
}

void State::WaitUntilIdle() {
    HandOver(true);
    if (!thread.joinable()) return;
    std::unique_lock lock(mutex);
    // An empty inbox is not enough, as the worker may still be busy with commands it took out.
    idle.wait(lock, [&] { return inbox.empty() && !working; });
}

}  // namespace navigation_detail

using namespace navigation_detail;

namespace {

// The last world a query found navigation in, so that a query does not search the world's
// systems each time (main thread only). A navigation world leaving clears it, so it never
// outlives what it points to.
struct FoundWorld {
    const World* world = nullptr;
    NavigationWorld* navigation = nullptr;
};
FoundWorld gFound;

}  // namespace

NavigationWorld::NavigationWorld() : _state(std::make_unique<State>()) {}
NavigationWorld::~NavigationWorld() {
    if (gFound.navigation == this) gFound = {};
}

NavigationWorld& NavigationWorld::Of(World& world) {
    return world.GetOrAddSystem<NavigationWorld>({FramePhase::EndOfFrame});
}

NavigationWorld* NavigationWorld::Find() {
    if (!World::HasCurrent()) return nullptr;
    const World& world = World::Current();
    if (gFound.world == &world && gFound.navigation != nullptr) return gFound.navigation;
    NavigationWorld* found = world.FindSystem<NavigationWorld>();
    // A miss is not remembered, because the world may get its navigation later.
    if (found != nullptr) gFound = {&world, found};
    return found;
}

void NavigationWorld::OnPhase(FramePhase phase) {
    if (phase == FramePhase::EndOfFrame) Swap();
}

void NavigationWorld::Swap() {
    State& s = *_state;
    // A carving obstacle that moved is carved anew where it stands now.
    for (auto& [id, record] : s.obstacles) {
        NavMeshObstacle* o = record.ref.Get();
        if (o == nullptr) continue;
        const Transform& t = o->GetTransform();
        if (t.Version() == record.version) continue;
        // The version advances even for a small move, but the recorded shape does not, so small
        // moves add up: with threshold 0.1, a step of 0.06 does nothing and a second one, 0.12 in
        // all, carves.
        record.version = t.Version();
        const Vector3 moved = t.TransformPoint(o->Center());
        // A cylinder's record holds its base, so half the height is added back to compare centres.
        const Vector3 was = record.shape.box ? record.shape.position
                                             : record.shape.position + Vector3(0, record.shape.height * 0.5f, 0);
        // Carve overwrites the record under its existing id and inserts nothing, so the loop over
        // the map stays valid.
        if ((moved - was).Magnitude() > o->MoveThreshold()) o->Carve();
    }
    // Comes after the loop so that holes carved anew can go out in this same frame.
    s.HandOver(false);
    s.Apply();
}

void NavigationWorld::WaitUntilIdle() { _state->WaitUntilIdle(); }

bool NavigationWorld::Busy() {
    State& s = *_state;
    if (!s.outbox.empty() || s.hasResults.load()) return true;
    std::lock_guard lock(s.mutex);
    return s.working || !s.inbox.empty() || !s.results.empty();
}

}  // namespace engine
