/*
 * Passes an item's spawn and return on to the shared pool, and switches its object on or off as
 * the default activation steps.
 */
#include "library/pool/PoolItemBase.h"

#include "engine/core/SceneObject.h"
#include "library/pool/Pool.h"

namespace library {

IPoolItem& PoolItemBase::Spawn() { return Pool::Instance().SpawnItem(*this); }

void PoolItemBase::Unspawn() {
    if (Pool::HasInstance() && IsAlive()) Pool::Instance().Unspawn(*this);
}

// False for an item without an original, since this is never null.
bool PoolItemBase::IsOriginalOf(const IPoolItem& poolItem) const {
    return poolItem.Original() == static_cast<const IPoolItem*>(this);
}

void PoolItemBase::OnSpawn() {
    if (!Owner().ActiveSelf()) Owner().SetActive(true);
}

void PoolItemBase::OnUnspawn() { Owner().SetActive(false); }

}  // namespace library
