/*
 * Reuses clones of scene objects instead of creating and destroying them each time. The table
 * holds one sub-pool per original, keyed by instance id, with a list of its copies and a list of
 * those waiting for reuse. The SpawnItem overloads take a waiting copy or clone a new one, place
 * it and pass it through HandOut; Unspawn puts it back, and Preload fills the waiting list ahead
 * of time. Items without a living original cannot be pooled, so Unspawn gathers them until
 * DestroyAllUnspawnedOriginals destroys them and starts a sweep of the sub-pools whose original is
 * gone.
 */
#include "library/pool/Pool.h"

#include <string>

#include "engine/content/Cloner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routines.h"
#include "engine/routine/Wait.h"
#include "engine/serialization/CloneMap.h"
#include "engine/serialization/ComponentRegistry.h"
#include "library/foundation/Extenders.h"

namespace library {

Pool::SubPool& Pool::FindSubPool(IPoolItem& original) {
    auto [entry, added] = _table.try_emplace(original.InstanceId());
    // Held weakly, so that the sweep can tell when the original has been destroyed.
    if (added) entry->second.original = PoolItemRef(&original);
    return entry->second;
}

IPoolItem* Pool::PopPooled(SubPool& subPool) {
    // The copy returned last is reused first. Entries whose copy was destroyed while waiting are
    // dropped on the way.
    while (!subPool.pooledItems.empty()) {
        IPoolItem* copy = subPool.pooledItems.back().Get();
        subPool.pooledItems.pop_back();
        if (copy != nullptr) return copy;
    }
    return nullptr;
}

IPoolItem& Pool::Clone(IPoolItem& original, engine::SceneObject& clonedFrom, const engine::Vector3* position,
                       const engine::Quaternion* rotation) {
    engine::CloneMap map;
    // A position must come with a rotation, as both are dereferenced here.
    if (position != nullptr)
        engine::Cloner::Clone(clonedFrom, *position, *rotation, nullptr, &map);
    else
        engine::Cloner::Clone(clonedFrom, nullptr, false, &map);
    // The map leads from each cloned component to its counterpart, which picks the right pool item
    // even if the object carries several.
    auto* originalComponent = dynamic_cast<engine::Component*>(&original);
    auto* copy = dynamic_cast<IPoolItem*>(map.Find(originalComponent));
    if (copy == nullptr)
        throw engine::InvalidOperationError("The clone of '" + std::string(clonedFrom.Name()) +
                                            "' has no counterpart of its pool item.");
    // Unspawn finds the sub-pool to return to through this link.
    copy->SetOriginal(&original);
    return *copy;
}

IPoolItem& Pool::HandOut(IPoolItem& copy) {
    // A reused copy still counts as available while OnSpawn runs, so an Unspawn call from inside
    // that hook returns without effect.
    copy.OnSpawn();
    copy.SetAvailableAtPool(false);
    return copy;
}

IPoolItem& Pool::SpawnItem(IPoolItem& original) {
    SubPool& subPool = FindSubPool(original);
    if (IPoolItem* copy = PopPooled(subPool)) return HandOut(*copy);
    IPoolItem& copy = Clone(original, original.Owner(), nullptr, nullptr);
    // Only new clones are added here; a reused copy has been listed since it was made.
    subPool.copies.emplace_back(&copy);
    return HandOut(copy);
}

IPoolItem& Pool::SpawnItem(IPoolItem& original, engine::Transform* parent, bool worldPositionStays) {
    SubPool& subPool = FindSubPool(original);
    IPoolItem* copy = PopPooled(subPool);
    if (copy == nullptr) {
        copy = &Clone(original, original.Owner(), nullptr, nullptr);
        subPool.copies.emplace_back(copy);
    }
    // Parented before HandOut, so OnSpawn already sees the copy in its new place.
    copy->GetTransform().SetParent(parent, worldPositionStays);
    return HandOut(*copy);
}

IPoolItem& Pool::SpawnItem(IPoolItem& original, const engine::Vector3& position, const engine::Quaternion& rotation) {
    SubPool& subPool = FindSubPool(original);
    if (IPoolItem* copy = PopPooled(subPool)) {
        copy->GetTransform().SetPositionAndRotation(position, rotation);
        return HandOut(*copy);
    }
    IPoolItem& copy = Clone(original, original.Owner(), &position, &rotation);
    subPool.copies.emplace_back(&copy);
    return HandOut(copy);
}

IPoolItem& Pool::SpawnItem(IPoolItem& original, const engine::Vector3& position, const engine::Quaternion& rotation,
                           engine::Transform* parent, bool worldPositionStays) {
    SubPool& subPool = FindSubPool(original);
    IPoolItem* copy = PopPooled(subPool);
    if (copy != nullptr) {
        // The pose is set after the parent, so reparenting cannot shift a reused copy away from
        // it.
        copy->GetTransform().SetParent(parent, worldPositionStays);
        copy->GetTransform().SetPositionAndRotation(position, rotation);
    } else {
        copy = &Clone(original, original.Owner(), &position, &rotation);
        copy->GetTransform().SetParent(parent, worldPositionStays);
        subPool.copies.emplace_back(copy);
    }
    return HandOut(*copy);
}

void Pool::Unspawn(IPoolItem& instance) {
    // A copy's original reads as none once it is destroyed, so both cases land here.
    IPoolItem* original = instance.Original();
    // With no living original there is no sub-pool to go back to, so the object is kept for
    // DestroyAllUnspawnedOriginals.
    if (instance.IsOriginal() || original == nullptr || original->IsDestroyed()) {
        instance.OnUnspawn();
        _unspawnedOriginals.emplace_back(&instance.Owner());
        return;
    }
    // A second return is ignored; otherwise the copy would be listed twice and handed to two
    // users. Setting the flag before OnUnspawn also covers a nested call from that hook.
    if (instance.AvailableAtPool()) return;
    instance.SetAvailableAtPool(true);
    instance.OnUnspawn();
    FindSubPool(*original).pooledItems.emplace_back(&instance);
}

void Pool::Preload(IPoolItem& original, int32_t count, bool forceActivate, int32_t maxCumulation) {
    SubPool& subPool = FindSubPool(original);
    int32_t cap = count;
    // Below 1 means no limit on what accumulates. With a limit of 8 and 3 copies waiting, the cap
    // is 5; with 8 waiting it is 0 and nothing is cloned.
    if (maxCumulation >= 1) {
        cap = maxCumulation - static_cast<int32_t>(subPool.pooledItems.size());
        if (cap < 1) return;
    }
    const int32_t n = Int32Extender::RangeMax(count, cap);
    for (int32_t i = 0; i < n; ++i) {
        IPoolItem& copy = Clone(original, original.Owner(), nullptr, nullptr);
        copy.SetAvailableAtPool(true);
        // A counter rather than a flag, so a nested Preload started by a hook does not end the
        // outer one's preloading state.
        ++_isPreloadingCount;
        if (forceActivate) copy.OnSpawn();
        copy.OnUnspawn();
        --_isPreloadingCount;
        // The table may have grown meanwhile (an activation step that spawns): find it again.
        SubPool& current = FindSubPool(original);
        current.copies.emplace_back(&copy);
        current.pooledItems.emplace_back(&copy);
    }
}

void Pool::DestroyAllCopies() {
    // Covers copies in use as well as waiting ones, since both stay in this list.
    for (auto& [id, subPool] : _table)
        for (const PoolItemRef& ref : subPool.copies)
            if (IPoolItem* copy = ref.Get()) engine::Object::Destroy(copy->Owner());
    _table.clear();
}

void Pool::DestroyAllUnspawnedOriginals() {
    for (const engine::Ref<engine::SceneObject>& ref : _unspawnedOriginals)
        if (engine::SceneObject* object = ref.Get()) engine::Object::Destroy(object);
    _unspawnedOriginals.clear();
    // Tied to the pool: gone with it, when there is nothing left to sweep.
    engine::Routines::Run(SweepDestroyedOriginals(), engine::Segment::Frame, static_cast<const engine::Object&>(*this));
}

engine::Routine Pool::SweepDestroyedOriginals() {
    // One frame on: past the end of the frame the destructions were asked in, whether that was
    // asked from a hook or between frames.
    co_await engine::Wait::EndOfFrame();
    co_await engine::Wait::NextFrame();
    // Taken only after both waits, so the lock is not held while the routine is suspended.
    std::lock_guard<std::mutex> hold(_lock);
    for (auto& [id, subPool] : _table) {
        if (subPool.original) continue;
        // Only waiting copies are destroyed. Those in use live on, and Unspawn later treats them
        // as items without an original.
        for (const PoolItemRef& ref : subPool.pooledItems)
            if (IPoolItem* copy = ref.Get()) engine::Object::Destroy(copy->Owner());
        _destroyedOriginalBuffer.push_back(id);
    }
    // Erased after the loop, because erasing an entry inside it would invalidate the iteration.
    for (int32_t id : _destroyedOriginalBuffer) _table.erase(id);
    _destroyedOriginalBuffer.clear();
}

std::size_t Pool::CopyCount(const IPoolItem& original) const {
    // Looked up without FindSubPool, so that asking for a count does not create a sub-pool.
    auto found = _table.find(original.InstanceId());
    if (found == _table.end()) return 0;
    std::size_t n = 0;
    for (const PoolItemRef& ref : found->second.copies) n += ref ? 1 : 0;
    return n;
}

std::size_t Pool::PooledCount(const IPoolItem& original) const {
    auto found = _table.find(original.InstanceId());
    if (found == _table.end()) return 0;
    std::size_t n = 0;
    // Entries of destroyed copies stay listed until popped, so only living ones are counted.
    for (const PoolItemRef& ref : found->second.pooledItems) n += ref ? 1 : 0;
    return n;
}

}  // namespace library

GR_REGISTER_COMPONENT(library::Pool);
