#pragma once

#include <cstdint>
#include <mutex>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/routine/Routine.h"
#include "library/core/Singleton.h"
#include "library/pool/IPoolItem.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace library {

// Copies of scene objects kept for reuse, one sub-pool per original (normally a template).
// Spawn hands out the copy given back last, or clones a new one; Unspawn deactivates a copy and
// keeps it. Originals are never pooled: an original given back, or a copy whose original is
// gone, waits for DestroyAllUnspawnedOriginals instead.
//
// The pool owns its copies: one destroyed by anything but the pool while it sits in a sub-pool
// is skipped (and forgotten) when its turn comes, never handed out.
class Pool : public Singleton<Pool> {
public:
    // Above zero while Preload runs a new copy's activation steps.
    bool IsPreloading() const { return _isPreloadingCount > 0; }

    template <class TPoolItem>
    TPoolItem& Spawn(TPoolItem& original) {
        return As<TPoolItem>(SpawnItem(original));
    }
    template <class TPoolItem>
    TPoolItem& Spawn(TPoolItem& original, engine::Transform* parent, bool worldPositionStays) {
        return As<TPoolItem>(SpawnItem(original, parent, worldPositionStays));
    }
    template <class TPoolItem>
    TPoolItem& Spawn(TPoolItem& original, const engine::Vector3& position, const engine::Quaternion& rotation) {
        return As<TPoolItem>(SpawnItem(original, position, rotation));
    }
    template <class TPoolItem>
    TPoolItem& Spawn(TPoolItem& original, const engine::Vector3& position, const engine::Quaternion& rotation,
                     engine::Transform* parent, bool worldPositionStays) {
        return As<TPoolItem>(SpawnItem(original, position, rotation, parent, worldPositionStays));
    }

    // The same for any item, as the interface.
    IPoolItem& SpawnItem(IPoolItem& original);
    IPoolItem& SpawnItem(IPoolItem& original, engine::Transform* parent, bool worldPositionStays);
    IPoolItem& SpawnItem(IPoolItem& original, const engine::Vector3& position, const engine::Quaternion& rotation);
    IPoolItem& SpawnItem(IPoolItem& original, const engine::Vector3& position, const engine::Quaternion& rotation,
                         engine::Transform* parent, bool worldPositionStays);

    // Back to its sub-pool; a second call for the same copy does nothing.
    void Unspawn(IPoolItem& instance);

    // Makes up to count copies ahead of time, straight into the sub-pool. With maxCumulation of
    // 1 or more, no more are made than bring the sub-pool's waiting copies up to it.
    void Preload(IPoolItem& original, int32_t count, bool forceActivate, int32_t maxCumulation);

    // Runs the change on the original, then on every copy in the order they were made (handed
    // out or waiting alike).
    template <class TPoolItem, class Action>
    void ApplyUpdate(TPoolItem& original, Action&& updateAction) {
        updateAction(original);
        auto found = _table.find(original.InstanceId());
        if (found == _table.end()) return;
        // The action may spawn or preload; walk the copies as they were.
        const std::vector<PoolItemRef> copies = found->second.copies;
        for (const PoolItemRef& ref : copies)
            if (auto* copy = dynamic_cast<TPoolItem*>(ref.Get())) updateAction(*copy);
    }

    // Destroys every copy (at the end of the frame) and forgets every sub-pool.
    void DestroyAllCopies();
    // Destroys the given-back originals now queued, and one frame later, when those destructions
    // have taken effect, the waiting copies of every original that is gone (with its sub-pool).
    void DestroyAllUnspawnedOriginals();

    // Copies ever made of the original and not dropped, handed out or not; copies waiting.
    std::size_t CopyCount(const IPoolItem& original) const;
    std::size_t PooledCount(const IPoolItem& original) const;
    bool HasSubPool(const IPoolItem& original) const { return _table.count(original.InstanceId()) != 0; }
    std::size_t SubPoolCount() const { return _table.size(); }
    std::size_t UnspawnedOriginalCount() const { return _unspawnedOriginals.size(); }

private:
    struct SubPool {
        PoolItemRef original;
        std::vector<PoolItemRef> copies;
        std::vector<PoolItemRef> pooledItems;  // a stack: the copy given back last on top
    };

    template <class TPoolItem>
    static TPoolItem& As(IPoolItem& item) {
        if (auto* typed = dynamic_cast<TPoolItem*>(&item)) return *typed;
        throw engine::InvalidOperationError("A pooled copy is not of its original's type.");
    }

    SubPool& FindSubPool(IPoolItem& original);
    // The copy given back last that is still alive, or none.
    IPoolItem* PopPooled(SubPool& subPool);
    // A new copy: the clone's counterpart of the original, marked as its copy.
    IPoolItem& Clone(IPoolItem& original, engine::SceneObject& clonedFrom, const engine::Vector3* position,
                     const engine::Quaternion* rotation);
    static IPoolItem& HandOut(IPoolItem& copy);
    engine::Routine SweepDestroyedOriginals();

    // By the original's instance id: ids are never reused, unlike the address of a destroyed one.
    std::unordered_map<int32_t, SubPool> _table;
    std::vector<engine::Ref<engine::SceneObject>> _unspawnedOriginals;
    // The originals found destroyed during a sweep, by the id they were known under.
    std::vector<int32_t> _destroyedOriginalBuffer;
    int32_t _isPreloadingCount = 0;
    std::mutex _lock;
};

}  // namespace library
